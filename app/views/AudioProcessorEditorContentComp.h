#pragma once

#include "app/views/PluginEditor.h"
#include "daw/daw.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Shows a hosted plugin's own editor, or a generic slider editor for a plugin without one (for an
    LV2 plugin, of a stand-in that shows the plugin's texts as UTF-8). The component's size follows
    the editor's (8 x 8 at least); the window cannot be resized by hand. */
class AudioProcessorEditorContentComp : public PluginEditor
{
public:
    explicit AudioProcessorEditorContentComp (daw::ExternalPlugin&);
    ~AudioProcessorEditorContentComp() override;

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    bool isWindowResizable() const override         { return false; }
    juce::ComponentBoundsConstrainer* getEditorConstrainer() override;

    /** Takes the editor's size, at least 8 x 8. */
    void fitToEditor();

    daw::ExternalPlugin& plugin;
    /** The generic editor's processor in the instance's place, when the instance needs one. */
    std::unique_ptr<daw::Utf8TextsProcessor> utf8Texts;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

private:
    std::unique_ptr<juce::AudioProcessorEditor> createGenericEditor (juce::AudioPluginInstance&);
};

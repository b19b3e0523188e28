#pragma once

#include "app/views/PluginEditor.h"
#include "daw/daw.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Shows a hosted plugin's own editor, or a generic slider editor for a plugin without one. The
    component's size follows the editor's (8 x 8 at least); the window cannot be resized by hand. */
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
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

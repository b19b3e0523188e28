#include "app/views/AudioProcessorEditorContentComp.h"

AudioProcessorEditorContentComp::AudioProcessorEditorContentComp (daw::ExternalPlugin& p) : plugin (p)
{
    if (auto* instance = plugin.getAudioPluginInstance())
    {
        editor.reset (instance->createEditorIfNeeded());

        if (editor == nullptr)
            editor = createGenericEditor (*instance);

        addAndMakeVisible (*editor);
    }

    fitToEditor();
}

AudioProcessorEditorContentComp::~AudioProcessorEditorContentComp()
{
    // The editor tells its processor that it goes, so it must go while the instance (and the
    // stand-in) lives; the stand-in listens to the instance, so it goes before it too.
    editor.reset();
    utf8Texts.reset();
}

std::unique_ptr<juce::AudioProcessorEditor> AudioProcessorEditorContentComp::createGenericEditor (juce::AudioPluginInstance& instance)
{
    if (! daw::Utf8TextsProcessor::isNeededFor (instance))
        return std::make_unique<juce::GenericAudioProcessorEditor> (instance);

    utf8Texts = std::make_unique<daw::Utf8TextsProcessor> (instance);
    return std::make_unique<juce::GenericAudioProcessorEditor> (*utf8Texts);
}

void AudioProcessorEditorContentComp::fitToEditor()
{
    constexpr int minimumSize = 8;

    if (editor != nullptr)
        setSize (juce::jmax (minimumSize, editor->getWidth()), juce::jmax (minimumSize, editor->getHeight()));
    else
        setSize (minimumSize, minimumSize);
}

void AudioProcessorEditorContentComp::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

void AudioProcessorEditorContentComp::childBoundsChanged (juce::Component* child)
{
    if (child != editor.get())
        return;

    // The editor's size is part of what the plugin shows; the edit keeps it with the plugin.
    if (plugin.edit != nullptr)
        plugin.edit->pluginChanged (plugin);

    if (! isWindowResizable())
        fitToEditor();
}

juce::ComponentBoundsConstrainer* AudioProcessorEditorContentComp::getEditorConstrainer()
{
    if (editor == nullptr || isWindowResizable())
        return nullptr;

    return editor->getConstrainer();
}

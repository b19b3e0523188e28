#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace daw
{

/** A stand-in for a hosted plugin, given to juce::GenericAudioProcessorEditor in the plugin's
    place. JUCE's LV2 hosting keeps an LV2 plugin's texts misread (see readMisreadUtf8): the labels
    of a parameter's choices such as "Blackman–Nuttall" would show as their bytes. This processor's
    parameters, in the plugin's groups, are Utf8TextsParameters of the plugin's own: they show the
    texts as the UTF-8 they were, and whatever the editor sets goes to the plugin.

    It never plays. Make it, use it and delete it on the message thread; it must go before the
    plugin, and its editor before it. */
class Utf8TextsProcessor : public juce::AudioProcessor,
                           private juce::AudioProcessorListener,
                           private juce::Timer
{
public:
    explicit Utf8TextsProcessor (juce::AudioProcessor& plugin);
    ~Utf8TextsProcessor() override;

    /** Whether a generic editor of this plugin needs the stand-in: an LV2 plugin's texts do. */
    static bool isNeededFor (const juce::AudioPluginInstance&);

    const juce::String getName() const override;
    void prepareToPlay (double, int) override                         {}
    void releaseResources() override                                  {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                      { return 0.0; }
    bool acceptsMidi() const override                                 { return false; }
    bool producesMidi() const override                                { return false; }
    juce::AudioProcessorEditor* createEditor() override               { return nullptr; }
    bool hasEditor() const override                                   { return false; }
    int getNumPrograms() override                                     { return 1; }
    int getCurrentProgram() override                                  { return 0; }
    void setCurrentProgram (int) override                             {}
    const juce::String getProgramName (int) override                  { return {}; }
    void changeProgramName (int, const juce::String&) override        {}
    void getStateInformation (juce::MemoryBlock&) override            {}
    void setStateInformation (const void*, int) override              {}

private:
    juce::AudioProcessor& plugin;
    std::atomic<bool> parameterInfoChangedElsewhere { false };
    // The thread it is made on, the message thread (asking the message manager takes a lock).
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();

    // The plugin's listener: a change of its parameters' names or labels reaches the editor.
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    // Passes on what changed on other threads.
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Utf8TextsProcessor)
};

} // namespace daw

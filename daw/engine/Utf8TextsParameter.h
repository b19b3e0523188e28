#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace daw
{

/** Stands for a hosted plugin's parameter in front of a generic editor (see Utf8TextsProcessor):
    everything is the plugin parameter's, but its texts (name, label, value texts) come read as UTF-8
    (readMisreadUtf8), and a text given to getValueForText is matched in the form the plugin keeps.

    setValue sets the plugin's parameter and tells the plugin's listeners (the edit among them), as
    a change made in the plugin's own editor would: this parameter's only user is an editor acting
    for the user. Its change gestures are passed on to the plugin's parameter; the plugin's own
    gestures are not passed back (an editor has no use for them, and passing them both ways would
    make a loop).

    A change of the plugin's value reaches this parameter's listeners at once when it is made on the
    message thread. Made on another thread (the audio thread, when the plugin itself changes a
    value), it is only noted, without a lock or an allocation, and the message thread passes it on
    with passOnChangeMadeElsewhere(): this parameter's lock is never taken while the plugin
    parameter's is held on another thread, so a gesture (which holds this one's and takes the
    plugin's) cannot deadlock with it. */
class Utf8TextsParameter : public juce::HostedAudioProcessorParameter,
                           private juce::AudioProcessorParameter::Listener
{
public:
    /** Message thread. */
    explicit Utf8TextsParameter (juce::AudioProcessorParameter& pluginParameter);
    ~Utf8TextsParameter() override;

    juce::AudioProcessorParameter& getPluginParameter() const noexcept   { return pluginParameter; }

    /** Message thread: tells the listeners of this parameter's value if the plugin's parameter
        changed on another thread since the last call. */
    void passOnChangeMadeElsewhere();

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    bool isOrientationInverted() const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;
    Category getCategory() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String&) const override;
    juce::StringArray getAllValueStrings() const override;
    juce::String getParameterID() const override;

private:
    /** Hears this parameter's own gestures (the editor's) and makes them the plugin's. */
    struct GesturesToPlugin : public juce::AudioProcessorParameter::Listener
    {
        explicit GesturesToPlugin (juce::AudioProcessorParameter& p) : pluginParameter (p) {}
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool gestureIsStarting) override;
        juce::AudioProcessorParameter& pluginParameter;
    };

    juce::AudioProcessorParameter& pluginParameter;
    GesturesToPlugin gesturesToPlugin { pluginParameter };
    std::atomic<bool> changedElsewhere { false };
    // The thread it is made on, the message thread: asking the message manager which thread is
    // the message thread takes a lock, which the audio thread must not.
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();

    // The plugin parameter's listener.
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Utf8TextsParameter)
};

} // namespace daw

/*
 * Wraps a plugin's parameter so that its texts pass through readMisreadUtf8: name, label, value
 * texts and the list of value strings. Text typed by the user goes back through misreadUtf8 when
 * that form reads back as the same text. Values, steps and flags are passed on unchanged. A change
 * reported by the plugin reaches listeners at once on the message thread. On any other thread it
 * only sets a flag, which passOnChangeMadeElsewhere turns into one notification. Gestures on the
 * wrapper are forwarded to the plugin's parameter.
 */
#include "daw/engine/Utf8TextsParameter.h"
#include "daw/engine/MisreadUtf8.h"

namespace daw
{

namespace
{
    // Room enough for any text of a plugin; cutting a misread text short could split a character.
    constexpr int fullLength = 1024;
}

// The version hint comes from the plugin's parameter. The wrapper listens to its own gestures, to
// forward them, and to the plugin parameter's value changes.
Utf8TextsParameter::Utf8TextsParameter (juce::AudioProcessorParameter& p)
    : HostedAudioProcessorParameter (p.getVersionHint()), pluginParameter (p)
{
    JUCE_ASSERT_MESSAGE_THREAD
    addListener (&gesturesToPlugin);
    pluginParameter.addListener (this);
}

Utf8TextsParameter::~Utf8TextsParameter()
{
    // The plugin's listener is removed first, so no value callback reaches the wrapper while it is
    // being torn down.
    pluginParameter.removeListener (this);
    removeListener (&gesturesToPlugin);
}

void Utf8TextsParameter::parameterValueChanged (int, float newValue)
{
    // Several changes off the message thread collapse into one flag, and are later reported once
    // with the value current at that time.
    if (juce::Thread::getCurrentThreadId() == messageThread)
        sendValueChangedMessageToListeners (newValue);
    else
        changedElsewhere = true;
}

void Utf8TextsParameter::passOnChangeMadeElsewhere()
{
    // exchange reads and clears the flag in one step, so a change flagged between the read and the
    // clear is not lost.
    if (changedElsewhere.exchange (false))
        sendValueChangedMessageToListeners (getValue());
}

void Utf8TextsParameter::GesturesToPlugin::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (gestureIsStarting)
        pluginParameter.beginChangeGesture();
    else
        pluginParameter.endChangeGesture();
}

float Utf8TextsParameter::getValue() const                     { return pluginParameter.getValue(); }
// Setting through the plugin's parameter makes it notify its listeners, this wrapper among them,
// and parameterValueChanged then tells the wrapper's own listeners.
void Utf8TextsParameter::setValue (float newValue)              { pluginParameter.setValueNotifyingHost (newValue); }
float Utf8TextsParameter::getDefaultValue() const              { return pluginParameter.getDefaultValue(); }
int Utf8TextsParameter::getNumSteps() const                    { return pluginParameter.getNumSteps(); }
bool Utf8TextsParameter::isDiscrete() const                    { return pluginParameter.isDiscrete(); }
bool Utf8TextsParameter::isBoolean() const                     { return pluginParameter.isBoolean(); }
bool Utf8TextsParameter::isOrientationInverted() const         { return pluginParameter.isOrientationInverted(); }
bool Utf8TextsParameter::isAutomatable() const                 { return pluginParameter.isAutomatable(); }
bool Utf8TextsParameter::isMetaParameter() const               { return pluginParameter.isMetaParameter(); }
juce::AudioProcessorParameter::Category Utf8TextsParameter::getCategory() const { return pluginParameter.getCategory(); }
juce::String Utf8TextsParameter::getLabel() const              { return readMisreadUtf8 (pluginParameter.getLabel()); }

juce::String Utf8TextsParameter::getName (int maximumStringLength) const
{
    // The plugin is asked for the full text, and the limit is applied only to the converted text.
    return readMisreadUtf8 (pluginParameter.getName (fullLength)).substring (0, maximumStringLength);
}

juce::String Utf8TextsParameter::getText (float normalisedValue, int maximumStringLength) const
{
    return readMisreadUtf8 (pluginParameter.getText (normalisedValue, fullLength)).substring (0, maximumStringLength);
}

float Utf8TextsParameter::getValueForText (const juce::String& text) const
{
    // A label is looked up among the plugin's own texts, which are misread. The misread form is
    // taken only when its value reads back as the text: anything else (a number, a text the plugin
    // keeps as it is) goes to the plugin as given.
    const auto misread = misreadUtf8 (text);

    // When misreadUtf8 leaves the text unchanged, there is no other form to try.
    if (misread != text)
    {
        const auto value = pluginParameter.getValueForText (misread);

        // The value is kept only when it shows as exactly the text that was typed.
        if (getText (value, fullLength) == text)
            return value;
    }

    return pluginParameter.getValueForText (text);
}

juce::StringArray Utf8TextsParameter::getAllValueStrings() const
{
    auto texts = pluginParameter.getAllValueStrings();

    for (auto& text : texts)
        text = readMisreadUtf8 (text);

    return texts;
}

juce::String Utf8TextsParameter::getParameterID() const
{
    // A hosted parameter gives its own ID. Any other parameter falls back to its index as text,
    // such as "3".
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&pluginParameter))
        return hosted->getParameterID();

    return juce::String (pluginParameter.getParameterIndex());
}

} // namespace daw

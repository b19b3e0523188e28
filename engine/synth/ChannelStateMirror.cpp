/*
 * Keeps, for each MIDI channel, the last value of each plain controller, the program, pitch bend,
 * pressure, and every registered or non-registered parameter that received data entry, then
 * replays them as messages. remember picks the channel and hands controllers to
 * rememberController. That function tracks the current parameter selection and routes data entry
 * through selectedParameter into the channel's parameter list. getMessages walks the 16 channels
 * in order and emits only values that are not unset.
 */
#include "ChannelStateMirror.h"

#include <algorithm>

namespace daw
{

namespace
{
    constexpr int dataEntryMsb = 6, dataEntryLsb = 38;
    constexpr int dataIncrement = 96, dataDecrement = 97;
    constexpr int nonRegisteredLsb = 98, nonRegisteredMsb = 99, registeredLsb = 100, registeredMsb = 101;
    constexpr int firstModeController = 120;

    /** Controllers whose value is state of their own (not part of a parameter's data entry). */
    bool isPlainController (int controller)
    {
        // Rejects data entry 6 and 38, the increment, decrement and selection controllers 96 to
        // 101, and the mode controllers from 120 up: 7 is stored, while 99 and 121 are not.
        return controller != dataEntryMsb && controller != dataEntryLsb
            && ! (controller >= dataIncrement && controller <= registeredMsb)
            && controller < firstModeController;
    }
}

ChannelStateMirror::ChannelStateMirror()
{
    // The controller array has no initialiser, so every slot is marked unset here.
    for (auto& channel : channels)
        channel.controllers.fill (unset);
}

void ChannelStateMirror::remember (const juce::MidiMessage& message)
{
    const int number = message.getChannel();

    // JUCE reports channel 0 for a message without a channel, so system messages stop here.
    if (number < 1 || number > 16)
        return;

    auto& channel = channels[(size_t) number - 1];

    if (message.isController())
        rememberController (channel, message.getControllerNumber(), message.getControllerValue());
    else if (message.isProgramChange())
        channel.program = message.getProgramChangeNumber();
    else if (message.isPitchWheel())
        channel.pitchBend = message.getPitchWheelValue();
    else if (message.isChannelPressure())
        channel.pressure = message.getChannelPressureValue();
}

void ChannelStateMirror::rememberController (Channel& channel, int controller, int value)
{
    switch (controller)
    {
        // Each half updates only its own byte and switches the kind; after 101 = 0 and 100 = 0,
        // the selection is registered parameter 0.
        case registeredMsb:     channel.registeredMsb = value;    channel.selectedKind = ParameterKind::registered; return;
        case registeredLsb:     channel.registeredLsb = value;    channel.selectedKind = ParameterKind::registered; return;
        case nonRegisteredMsb:  channel.nonRegisteredMsb = value; channel.selectedKind = ParameterKind::nonRegistered; return;
        case nonRegisteredLsb:  channel.nonRegisteredLsb = value; channel.selectedKind = ParameterKind::nonRegistered; return;

        case dataEntryMsb:
        case dataEntryLsb:
            // Data entry with no selection, or with the null selection, is dropped.
            if (auto* parameter = selectedParameter (channel))
                (controller == dataEntryMsb ? parameter->coarse : parameter->fine) = value;

            return;

        default:
            break;
    }

    // Increment and decrement (96, 97) reach this point and are not stored, so they leave no
    // state.
    if (isPlainController (controller))
        channel.controllers[(size_t) controller] = value;
}

ChannelStateMirror::Parameter* ChannelStateMirror::selectedParameter (Channel& channel)
{
    const bool registered = channel.selectedKind == ParameterKind::registered;

    if (channel.selectedKind == ParameterKind::none)
        return nullptr;

    const int msb = registered ? channel.registeredMsb : channel.nonRegisteredMsb;
    const int lsb = registered ? channel.registeredLsb : channel.nonRegisteredLsb;

    // 127/127 is the null parameter: data entry goes nowhere.
    if (msb == 127 && lsb == 127)
        return nullptr;

    // MSB 1 and LSB 5 give parameter 133; the kind is compared as well, so registered and
    // non-registered 133 stay apart.
    const int number = msb * 128 + lsb;
    auto found = std::find_if (channel.parameters.begin(), channel.parameters.end(), [&] (const Parameter& p)
    {
        return p.kind == channel.selectedKind && p.number == number;
    });

    if (found != channel.parameters.end())
        return &*found;

    // A parameter is added on its first data entry, with both halves unset, so the list keeps the
    // order in which parameters were first set.
    channel.parameters.push_back ({ channel.selectedKind, number });
    return &channel.parameters.back();
}

void ChannelStateMirror::addParameterSelection (std::vector<juce::MidiMessage>& messages, int channel,
                                                ParameterKind kind, int number)
{
    const bool registered = kind == ParameterKind::registered;
    // Splits the number back into its halves: 133 gives MSB 1 and LSB 5.
    messages.push_back (juce::MidiMessage::controllerEvent (channel, registered ? registeredMsb : nonRegisteredMsb, number / 128));
    messages.push_back (juce::MidiMessage::controllerEvent (channel, registered ? registeredLsb : nonRegisteredLsb, number % 128));
}

std::vector<juce::MidiMessage> ChannelStateMirror::getMessages() const
{
    std::vector<juce::MidiMessage> messages;

    for (int index = 0; index < (int) channels.size(); ++index)
    {
        const auto& channel = channels[(size_t) index];
        const int number = index + 1;

        for (int controller = 0; controller < 128; ++controller)
            if (auto value = channel.controllers[(size_t) controller]; value != unset)
                messages.push_back (juce::MidiMessage::controllerEvent (number, controller, value));

        if (channel.program != unset)
            messages.push_back (juce::MidiMessage::programChange (number, channel.program));

        if (channel.pitchBend != unset)
            messages.push_back (juce::MidiMessage::pitchWheel (number, channel.pitchBend));

        if (channel.pressure != unset)
            messages.push_back (juce::MidiMessage::channelPressureChange (number, channel.pressure));

        for (auto& parameter : channel.parameters)
        {
            // The selection is sent before each parameter's data entry, so the receiving
            // synthesiser writes the data to that parameter.
            addParameterSelection (messages, number, parameter.kind, parameter.number);

            if (parameter.coarse != unset)
                messages.push_back (juce::MidiMessage::controllerEvent (number, dataEntryMsb, parameter.coarse));

            if (parameter.fine != unset)
                messages.push_back (juce::MidiMessage::controllerEvent (number, dataEntryLsb, parameter.fine));
        }

        if (channel.selectedKind != ParameterKind::none)
        {
            const bool registered = channel.selectedKind == ParameterKind::registered;
            const int msb = registered ? channel.registeredMsb : channel.nonRegisteredMsb;
            const int lsb = registered ? channel.registeredLsb : channel.nonRegisteredLsb;
            // Restores the selection that was current, the null 127/127 included, so data entry
            // sent later lands where it would have landed before.
            addParameterSelection (messages, number, channel.selectedKind, msb * 128 + lsb);
        }
    }

    return messages;
}

} // namespace daw

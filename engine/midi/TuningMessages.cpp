#include "TuningMessages.h"

#include <cmath>

namespace
{
    constexpr float fractionScale = 16383.0f;

    juce::uint8 dataByte (int value) noexcept
    {
        return (juce::uint8) (value & 0x7f);
    }

    /** Keeps the target inside what the retune message can express: semitones 0 to 127 with a
        fraction below one semitone. */
    float limitTarget (float target, int key) noexcept
    {
        if (std::isnan (target))
            return (float) key;

        if (target < 0.0f)
            return 0.0f;

        const auto highest = std::nextafter (128.0f, 0.0f);
        return target > highest ? highest : target;
    }
}

juce::MidiMessage makeRetuneSysex (int key, float deviation, int program)
{
    if (deviation < -1.0f || deviation > 1.0f)
        juce::Logger::writeToLog ("Too big retuning! Did you send the pitch instead of the pitch deviation?");

    const auto midiKey = key & 0x7f;
    const auto target = limitTarget ((float) midiKey + deviation, midiKey);
    const auto semitone = (int) target;
    const auto fraction = target - (float) semitone;
    const auto value = (int) (fraction * fractionScale);

    const juce::uint8 data[] = { 0x7e,   // non-real-time universal message
                                 0x7f,   // all devices
                                 0x08,   // MIDI Tuning Standard
                                 0x07,   // single note tuning change with bank select
                                 0x01,   // tuning bank
                                 dataByte (program),
                                 0x01,   // one key changed
                                 dataByte (midiKey),
                                 dataByte (semitone),
                                 dataByte (value >> 7),
                                 dataByte (value) };

    return juce::MidiMessage::createSysExMessage (data, (int) sizeof (data));
}

juce::MidiMessage makeTuningSelectSysex (int channel, int bank, int program)
{
    const auto controllerStatus = (juce::uint8) (0xb0 + juce::jlimit (0, 15, channel));

    const juce::uint8 data[] = { 0x00, controllerStatus, 0x64, 0x03,   // parameter number LSB: 3
                                 0x00, 0x65, 0x00,                     // parameter number MSB: 0
                                 0x00, 0x06, dataByte (bank),          // data entry: tuning bank
                                 0x00, 0x64, 0x04,                     // parameter number LSB: 4
                                 0x00, 0x65, 0x00,                     // parameter number MSB: 0
                                 0x00, 0x06, dataByte (program) };     // data entry: tuning program

    return juce::MidiMessage::createSysExMessage (data, (int) sizeof (data));
}

#include "daw/plugins/MidiVelocityScaling.h"

#include "daw/MidiMessageArray.h"

namespace daw
{

void scaleNoteVelocities (MidiMessageArray& midi, float gain) noexcept
{
    for (int i = 0; i < midi.size(); ++i)
    {
        auto& m = midi[i];

        // Note messages are three bytes and always live in the inline bytes, never in the pool.
        if (m.poolOffset >= 0 || m.size < 3)
            continue;

        const auto statusType = m.shortData[0] & 0xf0;

        if (statusType == 0x80 || statusType == 0x90)
            m.shortData[2] = (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (gain * (float) m.shortData[2]));
    }
}

} // namespace daw

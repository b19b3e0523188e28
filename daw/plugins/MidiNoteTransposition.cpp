#include "daw/plugins/MidiNoteTransposition.h"
#include "daw/MidiMessageArray.h"

namespace daw
{

void transposeNotes (MidiMessageArray& midi, int semitones) noexcept
{
    if (semitones == 0)
        return;

    midi.removeIf ([semitones] (MidiMessageArray::Message& m)
    {
        // Note messages are three bytes, so they always sit in the message itself.
        auto* data = m.shortData.data();
        const auto type = data[0] & 0xf0;

        if (m.poolOffset >= 0 || m.size < 2 || (type != 0x80 && type != 0x90 && type != 0xa0))
            return false;

        const int note = data[1] + semitones;

        if (! juce::isPositiveAndBelow (note, 128))
            return true;

        data[1] = (juce::uint8) note;
        return false;
    });
}

} // namespace daw

/*
 * Transposes the block's notes first, then scales note-on velocities in place, both on the audio
 * thread.
 */
#include "daw/plugins/MidiModifierPlugin.h"
#include "daw/plugins/MidiNoteTransposition.h"
#include "daw/MidiMessageArray.h"

namespace daw
{

const char* MidiModifierPlugin::xmlTypeName = "midiModifier";

MidiModifierPlugin::MidiModifierPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      semitonesUp (addParam ("semitones up", "Semitones Up", "semitonesUp", { -48.0f, 48.0f }, 0.0f)),
      velocity (addParam ("velocity", "Velocity", "velocity", { 0.0f, 200.0f }, 100.0f))
{
}

MidiModifierPlugin::~MidiModifierPlugin() = default;

void MidiModifierPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (rc.bufferForMidiMessages == nullptr)
        return;

    auto& midi = *rc.bufferForMidiMessages;
    transposeNotes (midi, juce::roundToInt (semitonesUp->getCurrentValue()));

    const float scale = velocity->getCurrentValue() / 100.0f;

    // At 100 % the velocities stay as they are and the loop is skipped.
    if (scale == 1.0f)
        return;

    for (int i = 0; i < midi.size(); ++i)
    {
        auto& m = midi[i];
        auto* data = m.shortData.data();

        // Only note-ons stored inline with a non-zero velocity change. For example, 150 % turns
        // 100 into 150, held to 127. At 1 %, a velocity of 20 gives 0.2, which rounds to 0 and is
        // held to 1.
        if (m.poolOffset < 0 && m.size >= 3 && (data[0] & 0xf0) == 0x90 && data[2] > 0)
            data[2] = (juce::uint8) juce::jlimit (1, 127, juce::roundToInt (data[2] * scale));
    }
}

} // namespace daw

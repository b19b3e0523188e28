#pragma once

#include "daw/MidiMessageArray.h"
#include "daw/PluginRenderContext.h"

namespace daw
{

/** The rendering loop of the built-in instruments: renders the block in pieces between the MIDI
    messages and hands each note message over at its sample position, so every note starts and
    ends sample-exactly. Audio thread.

    - renderPiece (int startSample, int numSamples) adds sound into the context's buffer;
    - noteOn (int channel, int note, float velocity) with channel 0..15 and velocity 0..1;
    - noteOff (int channel, int note), also for a note-on of velocity 0;
    - allNotesOff (int channel), channel -1 meaning every channel (all-sound-off, controller 120;
      all-notes-off is controller 123). */
template <typename RenderPiece, typename NoteOn, typename NoteOff, typename AllNotesOff>
void playNotesIntoBlock (const PluginRenderContext& rc, RenderPiece&& renderPiece, NoteOn&& noteOn,
                         NoteOff&& noteOff, AllNotesOff&& allNotesOff) noexcept
{
    const int end = rc.bufferStartSample + rc.bufferNumSamples;
    int position = rc.bufferStartSample;

    if (rc.bufferForMidiMessages != nullptr)
    {
        auto& midi = *rc.bufferForMidiMessages;

        for (int i = 0; i < midi.size(); ++i)
        {
            const int when = juce::jlimit (rc.bufferStartSample, end, (int) midi[i].timeStamp);

            if (when > position)
            {
                renderPiece (position, when - position);
                position = when;
            }

            const auto* data = midi.getRawData (i);

            if (midi[i].size < 3)
                continue;

            const int type = data[0] & 0xf0, channel = data[0] & 0x0f;

            if (type == 0x90 && data[2] > 0)
                noteOn (channel, (int) data[1], data[2] / 127.0f);
            else if (type == 0x80 || type == 0x90)
                noteOff (channel, (int) data[1]);
            else if (type == 0xb0 && (data[1] == 123 || data[1] == 120))
                allNotesOff (data[1] == 120 ? -1 : channel);
        }
    }

    if (end > position)
        renderPiece (position, end - position);
}

} // namespace daw

#pragma once

#include "daw/MidiMessageArray.h"
#include "daw/PluginRenderContext.h"

namespace daw
{

/** The rendering loop of the built-in instruments: renders the block in pieces between the MIDI
    messages, handing each message over at its sample position, so every note starts and ends
    sample-exactly. renderPiece (startSample, numSamples) adds sound into the context's buffer;
    handleMessage (const juce::uint8* data, int size) takes one message. Audio thread. */
template <typename RenderPiece, typename HandleMessage>
void renderBetweenMidiMessages (const PluginRenderContext& rc, RenderPiece&& renderPiece, HandleMessage&& handleMessage) noexcept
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

            handleMessage (midi.getRawData (i), midi[i].size);
        }
    }

    if (end > position)
        renderPiece (position, end - position);
}

} // namespace daw

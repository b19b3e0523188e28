#pragma once

#include "daw/playback/PlayHead.h"

#include <memory>

namespace daw
{

class Edit;
class TransportControl;

/** The sound of an edit as the live playback context asks for it, block by block. The render graph
    provides it; the context only decides which stretch of edit time each part of a block covers.

    prepareToPlay runs on the message thread before the renderer is handed to the audio thread;
    renderAdding runs on the audio thread and must not lock, wait or allocate. */
class EditRenderer
{
public:
    virtual ~EditRenderer() = default;

    virtual void prepareToPlay (double sampleRate, int maxBlockSize) = 0;

    /** Adds the edit's output for numSamples samples starting at edit sample editSample into the
        outputs, from outputOffset on. While the transport is stopped this is still called, with
        isPlaying false, so that live MIDI sounds; clips then stay silent. liveMidiTime is the arrival
        time (monotonicSeconds) that the stretch's first sample stands for; negative: live MIDI plays
        at the stretch's start. */
    virtual void renderAdding (juce::int64 editSample, int numSamples, bool isPlaying,
                               float* const* outputs, int numOutputChannels, int outputOffset,
                               double liveMidiTime = -1.0) noexcept = 0;

    /** False when playing from playStart (negative: playing on as now), or jumping back as the
        transport will (to its loop start, or where playing started), would find wave clips' audio
        not read ahead from there: the renderer was made for another position or loop. Message thread. */
    virtual bool isCuedFor (const TransportControl&, double playStart) const   { juce::ignoreUnused (playStart); return true; }

    /** True when a clip was left out because its audio file was not ready (checked, converted)
        and such a file has become ready since: the renderer should be built again. Message thread. */
    virtual bool isWaitingForReadyAudioFiles() const   { return false; }

    /** Blocks in which a wave clip's audio had not been read from disk in time (played as silence). */
    virtual int getNumStreamUnderruns() const noexcept   { return 0; }

    /** Message thread, while playing: the play head is about to jump to the edit time; wave
        clips read from there ahead of it. */
    virtual void cueJumpTo (double editTime)              { juce::ignoreUnused (editTime); }
    /** Whether wave clips would play at once from the edit time. */
    virtual bool isReadyToJumpTo (double editTime) const { juce::ignoreUnused (editTime); return true; }
};

/** Builds the renderer of an edit's current state (message thread). */
std::unique_ptr<EditRenderer> createEditRenderer (Edit&);

} // namespace daw

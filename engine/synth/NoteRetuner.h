#pragma once

#include "TuningTables.h"

#include <fluidsynth.h>

#include <array>

namespace daw
{

/** Key tunings of the synthesiser's channels, applied to each note's voices.

    FluidSynth copies a whole tuning for every change it is given and makes a new one for every
    tuning it has not seen, which allocates (and frees) on the audio thread; the engine sends a
    change around every note it plays at a fractional pitch. So FluidSynth's channel tunings stay in
    equal temperament, the tunings themselves live in preallocated TuningTables, and each new voice
    gets the distance of its key from equal temperament added to its fine tune. Changes that take
    effect at once (real-time tuning messages, tuning selections) move the sounding notes as well.
    Every MIDI Tuning Standard message, and the data entry of the tuning program and bank
    parameters, is handled here and never reaches FluidSynth. Audio thread, never allocates. */
class NoteRetuner
{
public:
    static constexpr int numChannels = TuningTables::numChannels;
    static constexpr int tuningBank = TuningTables::channelTuningBank;

    explicit NoteRetuner (fluid_synth_t&);

    /** Takes a system exclusive body (without 0xf0 and 0xf7). Returns false when it is not a
        tuning message for this synthesiser; FluidSynth handles those. */
    bool handleSystemExclusive (const juce::uint8* body, int length) noexcept;

    /** Sees a controller change before FluidSynth does. Returns true when it was taken here (the
        data entry of registered parameters 3 and 4, tuning program and bank select) and must not
        reach FluidSynth. */
    bool handleController (int channel, int controller, int value) noexcept;

    /** True while the channel's data entry goes to a tuning parameter. */
    bool isTuningParameterSelected (int channel) const noexcept;

    /** Gives the voices that a note on just started on this channel the deviation of their key. */
    void noteStarted (int channel, int key) noexcept;

    /** Every channel back to its own tuning in equal temperament. */
    void reset() noexcept;

    float getDeviation (int channel, int key) const noexcept  { return tables.getDeviation (channel, key); }

    /** How many tuning changes were dropped for want of a free table since the last call. */
    int takeNumRefusedChanges() noexcept                      { return tables.takeNumRefusedChanges(); }

private:
    struct RetunedVoice
    {
        fluid_voice_t* voice = nullptr;
        unsigned int id = 0;
        float cents = 0.0f;
    };

    void retuneVoice (fluid_voice_t*, float cents) noexcept;
    void retuneSoundingNotes (juce::uint32 channels) noexcept;
    int collectVoices (int channel, int key) noexcept;
    void commitVoiceChanges() noexcept;

    static int fluidDeviceId (fluid_synth_t&);

    fluid_synth_t& synth;
    TuningTables tables;
    std::array<bool, numChannels> nrpnActive {};
    std::array<RetunedVoice, 256> retunedVoices {};
    std::array<fluid_voice_t*, 257> voiceList {};
};

} // namespace daw

#pragma once

#include <juce_core/juce_core.h>

#include <fluidsynth.h>

#include <array>

namespace daw
{

/** Single-note retunes (MIDI Tuning Standard, with bank select) of the channels' key tunings,
    applied to each note's voices as the note starts.

    FluidSynth copies a whole tuning for every change it is given, which allocates on the audio
    thread; the engine sends such a change around every note it plays at a fractional pitch. So
    the changes to the tunings the channels play through (bank 1, program c for channel c) are
    kept here as cents away from equal temperament, and each new voice of a retuned key gets that
    distance added to its fine tune. A real-time change also moves the sounding notes of the key,
    as the standard asks. Other tuning messages still go to FluidSynth's tunings, on top of which
    these distances apply. Audio thread, never allocates. */
class NoteRetuner
{
public:
    static constexpr int numChannels = 16;
    static constexpr int tuningBank = 1;

    explicit NoteRetuner (fluid_synth_t&);

    /** Takes a system exclusive body (without 0xf0 and 0xf7). Returns false when it is not a
        single-note change of one of the channel tunings; FluidSynth handles those. */
    bool handleSystemExclusive (const juce::uint8* body, int length) noexcept;

    /** Gives the voices that a note on just started on this channel the deviation of their key. */
    void noteStarted (int channel, int key) noexcept;

    /** Every key of every channel back in equal temperament. */
    void reset() noexcept;

    float getDeviation (int channel, int key) const noexcept  { return deviations[(size_t) channel][(size_t) key]; }

private:
    struct RetunedVoice
    {
        fluid_voice_t* voice = nullptr;
        unsigned int id = 0;
        float cents = 0.0f;
    };

    void retuneVoice (fluid_voice_t*, float cents) noexcept;
    int collectVoices (int channel, int key) noexcept;
    void commitVoiceChanges() noexcept;

    fluid_synth_t& synth;
    int deviceId = 0;
    std::array<std::array<float, 128>, numChannels> deviations {};
    std::array<RetunedVoice, 256> retunedVoices {};
    std::array<fluid_voice_t*, 257> voiceList {};
};

} // namespace daw

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace daw
{

/** The aux buses of one render graph: what the "auxsend" plugins of a block deliver, for the
    "auxreturn" plugins of the same bus to play.

    Sized once in prepare() (off the audio thread); cleared at the start of every block and
    written and read on the audio or render thread without allocating. The graph orders its tracks
    so that every send of a bus runs before the returns of that bus. */
class AuxBusBuffers
{
public:
    static constexpr int numBuses = 32;
    static constexpr int numChannels = 2;

    void prepare (int maxBlockSize);

    /** Empties every bus that was written during the previous block. */
    void clear (int numSamples) noexcept;

    /** Mixes channels [0, 2) of source (from startSample) into the bus, scaled by gain; a mono
        source feeds both channels. Out-of-range bus numbers are ignored. */
    void addToBus (int busNum, const juce::AudioBuffer<float>& source, int startSample, int numSamples, float gain) noexcept;

    /** Mixes the bus into dest (from startSample); nothing when the bus got nothing this block. */
    void addBusTo (int busNum, juce::AudioBuffer<float>& dest, int startSample, int numSamples) const noexcept;

    static bool isValidBus (int busNum) noexcept     { return juce::isPositiveAndBelow (busNum, numBuses); }

private:
    std::array<juce::AudioBuffer<float>, numBuses> buses;
    std::array<bool, numBuses> written {};
    int preparedSize = 0;
};

} // namespace daw

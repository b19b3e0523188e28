#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace daw
{

/** A second-order IIR section for the audio thread.

    Unlike juce::IIRFilter it takes no lock when its coefficients change: the owner sets them on the
    same thread that processes. The coefficients are JUCE's normalised ones (b0, b1, b2, a1, a2). */
class Biquad
{
public:
    void setCoefficients (const juce::IIRCoefficients& c) noexcept   { coefficients = c; }
    void reset() noexcept                                           { v1 = v2 = 0.0f; }

    void process (float* samples, int numSamples) noexcept
    {
        const auto* c = coefficients.coefficients;
        auto s1 = v1, s2 = v2;

        // Transposed direct form II.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto in = samples[i];
            const auto out = c[0] * in + s1;
            s1 = c[1] * in - c[3] * out + s2;
            s2 = c[2] * in - c[4] * out;
            samples[i] = out;
        }

        JUCE_SNAP_TO_ZERO (s1);
        JUCE_SNAP_TO_ZERO (s2);
        v1 = s1;
        v2 = s2;
    }

private:
    juce::IIRCoefficients coefficients { 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 };   // passes the signal unchanged
    float v1 = 0.0f, v2 = 0.0f;
};

} // namespace daw

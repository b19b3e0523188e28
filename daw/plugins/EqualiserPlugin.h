#pragma once

#include "daw/plugins/Biquad.h"
#include "daw/plugins/BuiltInPlugin.h"

#include <array>

namespace daw
{

/** Four-band equaliser: a low shelf, two peaks and a high shelf, built with JUCE's coefficient
    makers (gain factor 10^(dB / 20)). A band set to exactly 0 dB is left out, so a flat equaliser
    passes the signal bit for bit. Processes up to two channels.

    The audio thread notices changed settings itself and recomputes the coefficients of that band
    in place; the makers do not allocate, and no filter is shared with another thread. */
class EqualiserPlugin : public BuiltInPlugin
{
public:
    explicit EqualiserPlugin (const PluginCreationInfo&);
    ~EqualiserPlugin() override;

    static const char* xmlTypeName;

    juce::String getName() const override                   { return "4-Band Equaliser"; }
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;

    // Frequencies 20..20000 Hz, gains -20..20 dB, Q 0.1..4; setParameter holds values in range.
    const AutomatableParameter::Ptr loFreq, loGain, loQ,
                                    midFreq1, midGain1, midQ1,
                                    midFreq2, midGain2, midQ2,
                                    hiFreq, hiGain, hiQ;

private:
    enum class BandShape { lowShelf, peak, highShelf };

    struct Band
    {
        BandShape shape;
        AutomatableParameter* freq;
        AutomatableParameter* gain;
        AutomatableParameter* q;

        // Audio thread only.
        float appliedFreq = -1.0f, appliedGain = 0.0f, appliedQ = -1.0f;
        std::array<Biquad, 2> filters;
    };

    std::array<Band, 4> bands;
    double sampleRate = 44100.0;

    void updateBand (Band&) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqualiserPlugin)
};

} // namespace daw

/*
 * Runs a four-band equaliser (low shelf, two peaks, high shelf), where each band links a filter
 * shape to its own frequency, gain and Q parameters and keeps one filter per channel. On every
 * block, applyToBuffer asks updateBand to compare the band's current parameter values with the
 * ones last applied. Coefficients are rebuilt only when those values change. A band whose applied
 * gain is 0 dB is skipped. initialise stores the sample rate and forces every band to rebuild, so
 * initialise must run before the first block.
 */
#include "daw/plugins/EqualiserPlugin.h"

#include "daw/plugins/FaderLaw.h"

namespace daw
{

const char* EqualiserPlugin::xmlTypeName = "4bandEq";

namespace
{
    // These ranges bound every band's parameters; the same three ranges are shared by all four
    // bands.
    const juce::Range<float> freqRange { 20.0f, 20000.0f };
    const juce::Range<float> gainRange { -20.0f, 20.0f };
    const juce::Range<float> qRange { 0.1f, 4.0f };
}

EqualiserPlugin::EqualiserPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      loFreq   (addParam ("Low-pass freq",  "Low-shelf Frequency",  "loFreq",   freqRange, 80.0f)),
      loGain   (addParam ("Low-pass gain",  "Low-shelf Gain",       "loGain",   gainRange, 0.0f)),
      loQ      (addParam ("Low-pass Q",     "Low-shelf Q",          "loQ",      qRange, 0.5f)),
      midFreq1 (addParam ("Mid freq 1",     "Mid Frequency 1",      "midFreq1", freqRange, 3000.0f)),
      midGain1 (addParam ("Mid gain 1",     "Mid Gain 1",           "midGain1", gainRange, 0.0f)),
      midQ1    (addParam ("Mid Q 1",        "Mid Q 1",              "midQ1",    qRange, 0.5f)),
      midFreq2 (addParam ("Mid freq 2",     "Mid Frequency 2",      "midFreq2", freqRange, 5000.0f)),
      midGain2 (addParam ("Mid gain 2",     "Mid Gain 2",           "midGain2", gainRange, 0.0f)),
      midQ2    (addParam ("Mid Q 2",        "Mid Q 2",              "midQ2",    qRange, 0.5f)),
      hiFreq   (addParam ("High-pass freq", "High-shelf Frequency", "hiFreq",   freqRange, 17000.0f)),
      hiGain   (addParam ("High-pass gain", "High-shelf Gain",      "hiGain",   gainRange, 0.0f)),
      hiQ      (addParam ("High-pass Q",    "High-shelf Q",         "hiQ",      qRange, 0.5f)),
      bands {{ { BandShape::lowShelf,  loFreq.get(),   loGain.get(),   loQ.get() },
               { BandShape::peak,      midFreq1.get(), midGain1.get(), midQ1.get() },
               { BandShape::peak,      midFreq2.get(), midGain2.get(), midQ2.get() },
               { BandShape::highShelf, hiFreq.get(),   hiGain.get(),   hiQ.get() } }}
{
}

EqualiserPlugin::~EqualiserPlugin() = default;

void EqualiserPlugin::initialise (const PluginInitialisationInfo& info)
{
    // A rate of zero or less falls back on 44100, so the filter makers never get a non-positive
    // rate.
    sampleRate = info.sampleRate > 0.0 ? info.sampleRate : 44100.0;

    for (auto& band : bands)
    {
        band.appliedFreq = -1.0f;   // forces new coefficients for this rate
        // With an applied gain of 0, a band that has a nonzero gain counts as coming back from
        // bypass, so updateBand resets its filters.
        band.appliedGain = 0.0f;
        updateBand (band);
    }

    // Clears each filter's history, so nothing computed at the old rate carries into the first
    // block.
    reset();
}

void EqualiserPlugin::reset()
{
    for (auto& band : bands)
        for (auto& f : band.filters)
            f.reset();
}

void EqualiserPlugin::updateBand (Band& band) noexcept
{
    const auto freq = band.freq->getCurrentValue();
    const auto gain = band.gain->getCurrentValue();
    const auto q = band.q->getCurrentValue();

    // This is an exact float comparison: when nothing has changed, the filters keep their
    // coefficients and their history.
    if (freq == band.appliedFreq && gain == band.appliedGain && q == band.appliedQ)
        return;

    // A band coming back from bypass must not ring with what it held before it was left out.
    if (band.appliedGain == 0.0f && gain != 0.0f)
        for (auto& f : band.filters)
            f.reset();

    band.appliedFreq = freq;
    band.appliedGain = gain;
    band.appliedQ = q;

    // At 0 dB the values are recorded but the old coefficients stay, and applyToBuffer skips the
    // band entirely.
    if (gain == 0.0f)
        return;

    // The makers need the frequency below Nyquist, which low sample rates would not give.
    const auto safeFreq = juce::jmin ((double) freq, sampleRate * 0.499);
    // For example, +6 dB gives about 1.995 and -6 dB about 0.501. Each band's gain is held to
    // -20..20 dB, well above the silence floor.
    const auto gainFactor = decibelsToGain (gain);

    juce::IIRCoefficients c;

    switch (band.shape)
    {
        case BandShape::lowShelf:   c = juce::IIRCoefficients::makeLowShelf (sampleRate, safeFreq, q, gainFactor);   break;
        case BandShape::peak:       c = juce::IIRCoefficients::makePeakFilter (sampleRate, safeFreq, q, gainFactor); break;
        case BandShape::highShelf:  c = juce::IIRCoefficients::makeHighShelf (sampleRate, safeFreq, q, gainFactor);  break;
    }

    for (auto& f : band.filters)
        f.setCoefficients (c);
}

void EqualiserPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    auto* buffer = rc.destBuffer;

    if (buffer == nullptr || rc.bufferNumSamples <= 0)
        return;

    // Denormal floats are flushed to zero while the filters run, and the previous setting is
    // restored when this scope ends.
    const juce::ScopedNoDenormals noDenormals;
    // Only the first two channels are filtered, each by its own filter in every band; any further
    // channels pass through untouched.
    const int numChannels = juce::jmin (buffer->getNumChannels(), 2);

    for (auto& band : bands)
    {
        // Done before filtering, so a change made since the last block is heard from the start of
        // this one.
        updateBand (band);

        if (band.appliedGain == 0.0f)
            continue;

        for (int channel = 0; channel < numChannels; ++channel)
            band.filters[(size_t) channel].process (buffer->getWritePointer (channel, rc.bufferStartSample),
                                                    rc.bufferNumSamples);
    }
}

} // namespace daw

/*
 * Checks an equaliser plugin with twelve parameters in four bands: a low shelf, two peaking bands
 * and a high shelf, each with a frequency, gain and Q. setParam changes parameters by ID.
 * measureGainDb prepares the plugin, runs a generated signal through it and reports the RMS gain
 * in dB over the settled second half. Other tests compare output with input sample for sample.
 * Parameterised tables feed the peak, shelf and range checks.
 */
#include "PluginTestSupport.h"

#include "daw/plugins/EqualiserPlugin.h"

#include <gtest/gtest.h>

using namespace daw;
using namespace daw::test;

namespace
{

// A missing ID fails the test with the ID in the message. ASSERT only returns from this helper, so
// the calling test carries on after a failure.
void setParam (EqualiserPlugin& eq, const char* paramID, float value)
{
    auto p = eq.getAutomatableParameterByID (paramID);
    ASSERT_NE (p, nullptr) << paramID;
    p->setParameter (value, juce::sendNotification);
}

/** Output level over input level in dB, measured once the filters have settled. */
double measureGainDb (EqualiserPlugin& eq, juce::AudioBuffer<float> input)
{
    initialise (eq);
    // The input is copied as the reference because process overwrites the buffer in place.
    const auto original = input;
    process (eq, input);

    // Only the second half is measured, so the filters' start-up transient is left out. For
    // example, 48000 samples give settled 24000 and length 24000, the last half second at 48 kHz.
    const int settled = input.getNumSamples() / 2;
    const int length = input.getNumSamples() - settled;
    return gainToDb (rmsLevel (input, 0, settled, length) / rmsLevel (original, 0, settled, length));
}

} // namespace

TEST (EqualiserPlugin, FlatEqualiserPassesTheSignalBitForBit)
{
    auto eq = makePlugin<EqualiserPlugin>();
    initialise (*eq);

    // With every gain at its 0 dB default, all 20 blocks of 480 samples must come out exactly
    // equal to the input, with no tolerance.
    auto buffer = makeNoise (2, 9600, 0.5f);
    const auto original = buffer;
    process (*eq, buffer);

    EXPECT_TRUE (buffersEqual (buffer, original));
}

TEST (EqualiserPlugin, BandSetBackToZeroIsLeftOut)
{
    auto eq = makePlugin<EqualiserPlugin>();
    setParam (*eq, "Mid gain 1", 12.0f);
    initialise (*eq);

    auto first = makeNoise (2, 4800, 0.5f);
    process (*eq, first);

    setParam (*eq, "Mid gain 1", 0.0f);
    // makeNoise always seeds the same generator, so this buffer repeats the first one. The check
    // is that a band that was boosted and then returned to 0 dB leaves the output bit-identical.
    auto buffer = makeNoise (2, 4800, 0.5f);
    const auto original = buffer;
    process (*eq, buffer);

    EXPECT_TRUE (buffersEqual (buffer, original));
}

struct PeakCase
{
    const char* freqID;
    const char* gainID;
    const char* qID;
    float freq, gainDb, q;
};

class EqualiserPeaks : public ::testing::TestWithParam<PeakCase> {};

TEST_P (EqualiserPeaks, GainAtTheCentreFrequencyIsTheSetGain)
{
    const auto c = GetParam();
    auto eq = makePlugin<EqualiserPlugin>();
    setParam (*eq, c.freqID, c.freq);
    setParam (*eq, c.gainID, c.gainDb);
    setParam (*eq, c.qID, c.q);

    // One second of a 0.1-amplitude sine at the centre frequency must come out within 0.05 dB of
    // the set gain, e.g. +6 dB at 1000 Hz.
    EXPECT_NEAR (measureGainDb (*eq, makeSine (2, 48000, c.freq, 0.1f)), c.gainDb, 0.05);
}

INSTANTIATE_TEST_SUITE_P (Table, EqualiserPeaks, ::testing::Values (
    PeakCase { "Mid freq 1", "Mid gain 1", "Mid Q 1", 1000.0f, 6.0f, 0.5f },
    PeakCase { "Mid freq 1", "Mid gain 1", "Mid Q 1", 3000.0f, -12.0f, 2.0f },
    PeakCase { "Mid freq 2", "Mid gain 2", "Mid Q 2", 500.0f, 20.0f, 4.0f },
    PeakCase { "Mid freq 2", "Mid gain 2", "Mid Q 2", 6000.0f, -20.0f, 0.1f }));

TEST (EqualiserPlugin, PeakLeavesFrequenciesFarAwayAlone)
{
    auto eq = makePlugin<EqualiserPlugin>();
    setParam (*eq, "Mid freq 1", 4000.0f);
    setParam (*eq, "Mid gain 1", 12.0f);
    setParam (*eq, "Mid Q 1", 2.0f);

    EXPECT_NEAR (measureGainDb (*eq, makeSine (2, 48000, 100.0, 0.1f)), 0.0, 0.1);
}

class EqualiserShelves : public ::testing::TestWithParam<float> {};

TEST_P (EqualiserShelves, LowShelfGainHoldsAtTheBottom)
{
    auto eq = makePlugin<EqualiserPlugin>();
    setParam (*eq, "Low-pass freq", 500.0f);
    setParam (*eq, "Low-pass gain", GetParam());

    // A steady level is the bottom of the spectrum.
    EXPECT_NEAR (measureGainDb (*eq, makeConstant (2, 48000, 0.25f)), GetParam(), 0.01);
}

TEST_P (EqualiserShelves, HighShelfGainHoldsAtTheTop)
{
    auto eq = makePlugin<EqualiserPlugin>();
    setParam (*eq, "High-pass freq", 5000.0f);
    setParam (*eq, "High-pass gain", GetParam());

    // Alternating samples are the top of the spectrum (half the sample rate).
    auto top = makeSine (2, 48000, testSampleRate / 2.0, 0.0f);
    // makeSine with amplitude 0 only supplies a silent buffer of the right size. This loop fills
    // it with ±0.25, flipping the sign every sample.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < top.getNumSamples(); ++i)
            top.setSample (ch, i, (i % 2 == 0) ? 0.25f : -0.25f);

    EXPECT_NEAR (measureGainDb (*eq, top), GetParam(), 0.01);
}

INSTANTIATE_TEST_SUITE_P (Table, EqualiserShelves, ::testing::Values (6.0f, -6.0f, 20.0f, -20.0f, 0.5f));

TEST (EqualiserPlugin, StartsWithTheDefaultBands)
{
    struct Expected { const char* paramID; const char* property; float value; };

    const Expected defaults[] = {
        { "Low-pass freq", "loFreq", 80.0f },      { "Low-pass gain", "loGain", 0.0f },     { "Low-pass Q", "loQ", 0.5f },
        { "Mid freq 1", "midFreq1", 3000.0f },     { "Mid gain 1", "midGain1", 0.0f },      { "Mid Q 1", "midQ1", 0.5f },
        { "Mid freq 2", "midFreq2", 5000.0f },     { "Mid gain 2", "midGain2", 0.0f },      { "Mid Q 2", "midQ2", 0.5f },
        { "High-pass freq", "hiFreq", 17000.0f },  { "High-pass gain", "hiGain", 0.0f },    { "High-pass Q", "hiQ", 0.5f } };

    auto eq = makePlugin<EqualiserPlugin>();
    EXPECT_EQ (eq->getPluginType(), "4bandEq");
    EXPECT_EQ (eq->getAutomatableParameters().size(), 12);

    for (const auto& d : defaults)
    {
        auto p = eq->getAutomatableParameterByID (d.paramID);
        ASSERT_NE (p, nullptr) << d.paramID;
        EXPECT_EQ (p->getPropertyName().toString(), d.property);
        EXPECT_FLOAT_EQ (p->getCurrentValue(), d.value) << d.paramID;
    }
}

struct EqClampCase
{
    const char* paramID;
    float input, expected;
};

class EqualiserRanges : public ::testing::TestWithParam<EqClampCase> {};

TEST_P (EqualiserRanges, ParametersHoldTheirRange)
{
    const auto c = GetParam();
    auto eq = makePlugin<EqualiserPlugin>();
    // The value is clamped when it is set, so reading it back shows the ranges: frequency 20 to
    // 20000 Hz, gain ±20 dB and Q 0.1 to 4. An in-range value such as 1234 Hz is kept as given.
    setParam (*eq, c.paramID, c.input);
    EXPECT_FLOAT_EQ (eq->getAutomatableParameterByID (c.paramID)->getCurrentValue(), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, EqualiserRanges, ::testing::Values (
    EqClampCase { "Low-pass freq", 5.0f, 20.0f },
    EqClampCase { "High-pass freq", 30000.0f, 20000.0f },
    EqClampCase { "Mid gain 1", 25.0f, 20.0f },
    EqClampCase { "Mid gain 2", -40.0f, -20.0f },
    EqClampCase { "Low-pass Q", 0.0f, 0.1f },
    EqClampCase { "High-pass Q", 9.0f, 4.0f },
    EqClampCase { "Mid freq 2", 1234.0f, 1234.0f }));

// At 22050 Hz the Nyquist limit is 11025 Hz, so a 20000 Hz shelf lies above it. The test asks only
// for finite and bounded output.
TEST (EqualiserPlugin, HighShelfAtTheTopFrequencyStaysStableAtLowSampleRates)
{
    auto eq = makePlugin<EqualiserPlugin>();
    setParam (*eq, "High-pass freq", 20000.0f);
    setParam (*eq, "High-pass gain", 12.0f);
    initialise (*eq, 22050.0, 256);

    auto buffer = makeNoise (2, 22050, 0.5f);
    process (*eq, buffer, 256);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));

    // The noise peaks at 0.5, and a 12 dB boost is about four times the gain. A peak under 10
    // therefore leaves headroom but still catches runaway output.
    EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 10.0f);
}

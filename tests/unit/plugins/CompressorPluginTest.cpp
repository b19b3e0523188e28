/*
 * Tests CompressorPlugin with the shared plugin test helpers: steady gain on loud sines, no change
 * to a quiet one, output gain, attack speed, a mono buffer, default settings and clamping.
 * makeCompressor sets the threshold, the ratio and one time used for both attack and release. Each
 * test then initialises the plugin, processes a generated buffer and compares levels with values
 * worked out from those settings. The ratio here is the slope above the threshold, between 0.05
 * and 1: 1 leaves the level alone and smaller values compress harder.
 */
#include "PluginTestSupport.h"

#include "daw/plugins/CompressorPlugin.h"

#include <gtest/gtest.h>

using namespace daw;
using namespace daw::test;

namespace
{

// Attack and release get the same time, so the envelope rises and falls at one rate.
juce::ReferenceCountedObjectPtr<CompressorPlugin> makeCompressor (float threshold, float ratio, float timeMs)
{
    auto c = makePlugin<CompressorPlugin>();
    c->setThreshold (threshold);
    c->setRatio (ratio);
    c->attackMs->setParameter (timeMs, juce::sendNotification);
    c->releaseMs->setParameter (timeMs, juce::sendNotification);
    return c;
}

} // namespace

// All three values are linear: amplitude of the test sine, threshold as a level, and ratio as the
// slope above it.
struct CompressionCase
{
    float amplitude, threshold, ratio;
};

class CompressorOnLoudSine : public ::testing::TestWithParam<CompressionCase> {};

TEST_P (CompressorOnLoudSine, ReducesTheLevelAboveTheThresholdByTheRatio)
{
    const auto c = GetParam();
    auto compressor = makeCompressor (c.threshold, c.ratio, 10.0f);
    initialise (*compressor);

    auto buffer = makeSine (2, 48000, 1000.0, c.amplitude);
    const auto original = buffer;
    process (*compressor, buffer);

    // The envelope settles on the mean of the rectified sine, 2A / pi; above the threshold the
    // gain brings it down to T + (e - T) x ratio.
    const double envelope = 2.0 * c.amplitude / juce::MathConstants<double>::pi;
    // Example for amplitude 1, threshold 0.25, ratio 0.5: the envelope is 2/π ≈ 0.6366, and the
    // gain is (0.25 + 0.3866 × 0.5) / 0.6366 ≈ 0.696.
    const double expectedGain = (c.threshold + (envelope - c.threshold) * c.ratio) / envelope;

    // 4800 samples is 100 ms at the 48 kHz rate the comment implies, so only the settled tail of
    // 43200 samples is measured.
    const int settled = 4800;   // ten attack times
    // With a steady gain, the ratio of output to input RMS over the same span equals that gain.
    const double measured = rmsLevel (buffer, 0, settled, 48000 - settled) / rmsLevel (original, 0, settled, 48000 - settled);
    EXPECT_NEAR (measured, expectedGain, 0.01 * expectedGain);
    // The right channel must get the same gain as the left, to within 1e-6.
    EXPECT_NEAR (rmsLevel (buffer, 1, settled, 48000 - settled), rmsLevel (buffer, 0, settled, 48000 - settled), 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (Table, CompressorOnLoudSine, ::testing::Values (
    CompressionCase { 1.0f, 0.25f, 0.5f },
    CompressionCase { 1.0f, 0.25f, 0.05f },
    CompressionCase { 0.8f, 0.1f, 0.25f },
    CompressionCase { 0.5f, 0.2f, 1.0f }));      // a slope of 1 compresses nothing

TEST (CompressorPlugin, LeavesAQuietSineAlone)
{
    auto compressor = makeCompressor (0.5f, 0.1f, 10.0f);
    initialise (*compressor);

    // An amplitude of 0.4 never reaches the 0.5 threshold, so the output must equal the input
    // sample for sample.
    auto buffer = makeSine (2, 24000, 1000.0, 0.4f);
    const auto original = buffer;
    process (*compressor, buffer);

    EXPECT_TRUE (buffersEqual (buffer, original));
}

TEST (CompressorPlugin, OutputGainLiftsTheSignal)
{
    auto compressor = makeCompressor (0.5f, 0.1f, 10.0f);
    compressor->outputDb->setParameter (6.0f, juce::sendNotification);
    initialise (*compressor);

    auto buffer = makeSine (2, 4800, 1000.0, 0.2f);
    const auto original = buffer;
    process (*compressor, buffer);

    // The 0.2 sine stays below the threshold, so only the output gain acts and the level rises by
    // 6 dB to within 0.001.
    EXPECT_NEAR (gainToDb (rmsLevel (buffer, 0, 0, 4800) / rmsLevel (original, 0, 0, 4800)), 6.0, 1.0e-3);
}

class CompressorAttack : public ::testing::TestWithParam<float> {};

TEST_P (CompressorAttack, ReductionArrivesWithinTheAttackTime)
{
    const float attackMs = GetParam();
    auto compressor = makeCompressor (0.25f, 0.5f, attackMs);
    initialise (*compressor);

    // A steady level makes the gain readable sample by sample.
    const float level = 1.0f;
    // Four attack times of samples: 20 ms at 48 kHz gives 960 × 4 = 3840.
    const int numSamples = (int) (testSampleRate * attackMs / 1000.0) * 4;
    auto buffer = makeConstant (2, numSamples, level);
    process (*compressor, buffer);

    // With level 1 this is 0.25 + 0.75 × 0.5 = 0.625.
    const float finalGain = (0.25f + (level - 0.25f) * 0.5f) / level;
    auto reductionAt = [&] (double ms)
    {
        const auto g = buffer.getSample (0, (int) (testSampleRate * ms / 1000.0)) / level;
        // The share of the final reduction reached: 0 while the gain is still 1, and 1 once the
        // gain reaches finalGain.
        return (1.0f - g) / (1.0f - finalGain);
    };

    // Less than half the reduction after a tenth of the attack time, over 97% after one attack
    // time, and the settled value by the end.
    EXPECT_LT (reductionAt (attackMs * 0.1), 0.5f);
    EXPECT_GT (reductionAt (attackMs), 0.97f);
    EXPECT_NEAR (buffer.getSample (0, numSamples - 1), finalGain * level, 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P (Table, CompressorAttack, ::testing::Values (5.0f, 20.0f, 100.0f));

TEST (CompressorPlugin, MonoBufferIsCompressedToo)
{
    auto compressor = makeCompressor (0.1f, 0.05f, 1.0f);
    initialise (*compressor);

    // A single channel of 9600 samples, 200 ms, is many times the 1 ms attack.
    auto buffer = makeConstant (1, 9600, 1.0f);
    process (*compressor, buffer);
    // 0.1 + 0.9 × 0.05 = 0.145.
    EXPECT_NEAR (buffer.getSample (0, 9599), 0.1f + 0.9f * 0.05f, 1.0e-3);
}

TEST (CompressorPlugin, StartsWithTheDefaultSettings)
{
    auto compressor = makePlugin<CompressorPlugin>();
    EXPECT_EQ (compressor->getPluginType(), "compressor");
    EXPECT_NEAR (compressor->getThreshold(), 0.5012f, 1.0e-4);
    EXPECT_FLOAT_EQ (compressor->getRatio(), 0.5f);
    EXPECT_FLOAT_EQ (compressor->attackMs->getCurrentValue(), 100.0f);
    EXPECT_FLOAT_EQ (compressor->releaseMs->getCurrentValue(), 100.0f);
    EXPECT_FLOAT_EQ (compressor->outputDb->getCurrentValue(), 0.0f);

    // These IDs are how each parameter is looked up, so a renamed ID fails here.
    for (auto id : { "threshold", "ratio", "attack", "release", "output gain" })
        EXPECT_NE (compressor->getAutomatableParameterByID (id), nullptr) << id;
}

struct CompressorClampCase
{
    const char* property;
    float input, expected;
};

class CompressorSetters : public ::testing::TestWithParam<CompressorClampCase> {};

TEST_P (CompressorSetters, HoldValuesWithinTheirRanges)
{
    const auto c = GetParam();
    auto compressor = makePlugin<CompressorPlugin>();
    const juce::String property (c.property);

    // The row's property picks the setter to call and also names the state property that is read
    // back.
    if (property == "ratio")            compressor->setRatio (c.input);
    else if (property == "threshold")   compressor->setThreshold (c.input);
    else if (property == "attack")      compressor->attackMs->setParameter (c.input, juce::sendNotification);
    else if (property == "release")     compressor->releaseMs->setParameter (c.input, juce::sendNotification);
    else if (property == "outputDb")    compressor->outputDb->setParameter (c.input, juce::sendNotification);

    // Reads the stored property, so the clamped value must reach the tree and not only the getter.
    EXPECT_FLOAT_EQ ((float) compressor->state[c.property], c.expected);
}

// Together the rows fix the ranges: ratio 0.05 to 1, threshold 0.01 to 1, attack 0.3 to 200 ms,
// release 10 to 300 ms, output gain -10 to 24 dB.
INSTANTIATE_TEST_SUITE_P (Table, CompressorSetters, ::testing::Values (
    CompressorClampCase { "ratio", 2.0f, 1.0f },
    CompressorClampCase { "ratio", 0.0f, 0.05f },
    CompressorClampCase { "ratio", 0.3f, 0.3f },
    CompressorClampCase { "threshold", 0.0f, 0.01f },
    CompressorClampCase { "threshold", 3.0f, 1.0f },
    CompressorClampCase { "attack", 500.0f, 200.0f },
    CompressorClampCase { "attack", 0.0f, 0.3f },
    CompressorClampCase { "release", 1.0f, 10.0f },
    CompressorClampCase { "release", 1000.0f, 300.0f },
    CompressorClampCase { "outputDb", 30.0f, 24.0f },
    CompressorClampCase { "outputDb", -30.0f, -10.0f }));

/*
 * Measures built-in effects on generated signals: delay echo timing and level, delay length tied
 * to tempo, chorus and phaser sweep rates, chorus stereo width, low- and high-pass filter response
 * against an ideal two-pole Butterworth, and pitch shifting. Helpers in the anonymous namespace
 * build impulses, run blocks at a tempo and reduce processed tones to numbers. filteredLevelDb
 * gives a filter's steady gain, envelopeSwingDb how far the level moves, and modulationPeriod how
 * fast it moves. Each test sets parameters, initialises the plugin, processes a buffer and
 * compares the result with a value worked out from the settings.
 */
#include "PluginTestSupport.h"

#include "daw/plugins/ChorusPlugin.h"
#include "daw/plugins/DelayPlugin.h"
#include "daw/plugins/LowPassPlugin.h"
#include "daw/plugins/PhaserPlugin.h"
#include "daw/plugins/PitchShiftPlugin.h"

#include <gtest/gtest.h>

using namespace daw;
using namespace daw::test;

namespace
{

/** Runs the buffer through the plugin in blocks at a tempo, as a graph would. */
void processAtTempo (Plugin& p, juce::AudioBuffer<float>& buffer, double bpm)
{
    // Processes in place, one block after another, and the last block takes whatever remains: 100
    // samples if only 100 are left.
    for (int start = 0; start < buffer.getNumSamples(); start += testBlockSize)
    {
        // A fresh context for each block; bufferStartSample tells the plugin where in the shared
        // buffer this block begins, and bpm is given on every block.
        PluginRenderContext rc;
        rc.destBuffer = &buffer;
        rc.bufferStartSample = start;
        rc.bufferNumSamples = juce::jmin (testBlockSize, buffer.getNumSamples() - start);
        rc.bpm = bpm;
        p.applyToBuffer (rc);
    }
}

// A single unit sample at time 0 on both channels, so the output is the impulse response and each
// echo can be read as one sample.
juce::AudioBuffer<float> impulse (int numSamples)
{
    juce::AudioBuffer<float> b (2, numSamples);
    b.clear();
    b.setSample (0, 0, 1.0f);
    b.setSample (1, 0, 1.0f);
    return b;
}

/** The level of a steady sine after the filter, relative to its input, in dB. */
double filteredLevelDb (LowPassPlugin& filter, double frequency)
{
    // Prepares the filter again on each call, so two calls on one filter, as in the slope test,
    // each start with their own initialisation.
    initialise (filter);
    auto buffer = makeSine (2, 48000, frequency, 0.5f);
    const auto original = buffer;
    process (filter, buffer);
    // Only the second half, from sample 24000, is compared, which leaves out the filter's start-up
    // transient.
    return gainToDb (rmsLevel (buffer, 0, 24000, 24000) / rmsLevel (original, 0, 24000, 24000));
}

/** The period, in seconds, of the slow amplitude changes of a processed tone: the lag (within
    the given range) at which the tone's level envelope best matches itself. */
double modulationPeriod (const juce::AudioBuffer<float>& buffer, double toneHz, double minLag, double maxLag)
{
    // One window is one cycle of the tone, 192 samples for 250 Hz at 48 kHz, so each RMS value
    // spans whole cycles and does not ripple with the tone itself.
    const int window = (int) std::lround (testSampleRate / toneHz);
    std::vector<double> envelope;

    // The first ten cycles are skipped so start-up does not count as modulation.
    for (int start = window * 10; start + window <= buffer.getNumSamples(); start += window)
        envelope.push_back (rmsLevel (buffer, 0, start, window));

    double mean = 0.0;

    for (auto e : envelope)
        mean += e / (double) envelope.size();

    // There is one envelope value per cycle, so the envelope runs at toneHz values per second and
    // a lag in seconds times toneHz gives a lag in envelope steps.
    const double envelopeRate = toneHz;
    int bestLag = 0;
    double best = -1.0e30;

    // For a 1 Hz sweep on a 250 Hz tone with the test's 0.7 and 1.4 period bounds, lags 175 to 350
    // are tried, which keeps out lag 0 and twice the period.
    for (auto lag = (int) (minLag * envelopeRate); lag <= (int) (maxLag * envelopeRate); ++lag)
    {
        double sum = 0.0;

        for (size_t i = 0; i + (size_t) lag < envelope.size(); ++i)
            sum += (envelope[i] - mean) * (envelope[i + (size_t) lag] - mean);

        // Divided by the number of pairs overlapping at this lag, so long lags are not favoured or
        // penalised for having fewer terms.
        sum /= (double) (envelope.size() - (size_t) lag);

        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }

    // The best lag converted back to seconds.
    return bestLag / envelopeRate;
}

// Ratio of the loudest to the quietest per-cycle RMS, in dB, after the first ten cycles.
double envelopeSwingDb (const juce::AudioBuffer<float>& buffer, double toneHz)
{
    const int window = (int) std::lround (testSampleRate / toneHz);
    double lo = 1.0e9, hi = 0.0;

    for (int start = window * 10; start + window <= buffer.getNumSamples(); start += window)
    {
        const auto level = rmsLevel (buffer, 0, start, window);
        lo = std::min (lo, level);
        hi = std::max (hi, level);
    }

    // The floor of 1e-9 keeps a silent cycle from dividing by zero.
    return gainToDb (hi / std::max (lo, 1.0e-9));
}

} // namespace

//==============================================================================
struct DelayCase
{
    float lengthMs, feedbackDb, mix;
};

class DelayEchoes : public ::testing::TestWithParam<DelayCase> {};

TEST_P (DelayEchoes, RepeatAtTheLengthEachQuieterByTheFeedback)
{
    const auto c = GetParam();
    auto delay = makePlugin<DelayPlugin>();
    delay->lengthMs->setParameter (c.lengthMs, juce::sendNotification);
    delay->feedbackDb->setParameter (c.feedbackDb, juce::sendNotification);
    delay->mix->setParameter (c.mix, juce::sendNotification);
    initialise (*delay);

    // The delay length in samples: 150 ms at 48 kHz gives 7200.
    const int length = (int) std::lround (c.lengthMs * testSampleRate / 1000.0);
    // Room for three echoes plus 100 samples of margin.
    auto buffer = impulse (length * 4 + 100);
    process (*delay, buffer);

    // At feedbackOffDb the feedback counts as 0. Otherwise, with mix 0.3 and -6 dB (gain ≈ 0.501),
    // the echoes are 0.3, 0.150 and 0.075.
    const float feedback = c.feedbackDb <= DelayPlugin::feedbackOffDb ? 0.0f : juce::Decibels::decibelsToGain (c.feedbackDb);
    // The dry impulse is scaled by 1 - mix.
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0f - c.mix, 1.0e-6f);

    for (int echo = 1; echo <= 3; ++echo)
    {
        // pow(0, 0) is 1, so with feedback off the first echo still expects the mix and the later
        // ones expect 0.
        const float expected = c.mix * std::pow (feedback, (float) (echo - 1));
        EXPECT_NEAR (buffer.getSample (0, echo * length), expected, 1.0e-5f) << "echo " << echo;
        EXPECT_NEAR (buffer.getSample (1, echo * length), expected, 1.0e-5f) << "echo " << echo;

        // Nothing but the echoes in between.
        EXPECT_LT (buffer.getMagnitude (0, (echo - 1) * length + 1, length - 1), 1.0e-6f) << "before echo " << echo;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, DelayEchoes, ::testing::Values (
    DelayCase { 150.0f, -6.0f, 0.3f },       // the defaults
    DelayCase { 40.0f, -12.0f, 0.5f },
    DelayCase { 500.0f, -1.0f, 1.0f },
    DelayCase { 100.0f, DelayPlugin::feedbackOffDb, 0.5f }));   // lowest feedback: one echo only

TEST (DelayPlugin, DefaultsAndTempoLength)
{
    auto delay = makePlugin<DelayPlugin>();
    EXPECT_FLOAT_EQ (delay->feedbackDb->getCurrentValue(), -6.0f);
    EXPECT_FLOAT_EQ (delay->mix->getCurrentValue(), 0.3f);
    EXPECT_FLOAT_EQ (delay->lengthMs->getCurrentValue(), 150.0f);

    // Half a beat at 90 bpm is a third of a second, whatever the length in ms says.
    delay->lengthBeats->setParameter (0.5f, juce::sendNotification);
    delay->mix->setParameter (1.0f, juce::sendNotification);
    initialise (*delay);

    auto buffer = impulse (24000);
    processAtTempo (*delay, buffer, 90.0);
    // At 90 bpm a beat lasts 2/3 s, so half a beat is 1/3 s, which is 16000 samples at 48 kHz;
    // with mix 1 the echo comes back at full level.
    EXPECT_NEAR (buffer.getSample (0, 16000), 1.0f, 1.0e-6f);
    // The check starts at sample 1 and runs up to the echo, so any sound in between fails.
    EXPECT_LT (buffer.getMagnitude (0, 1, 15999), 1.0e-6f);
}

//==============================================================================
struct ModulationCase
{
    const char* name;
    // Takes the rate, so the rows for one plugin differ only in the rate they pass.
    std::function<BuiltInPlugin::Ptr (float rate)> create;
    float rate;
    double toneHz;
};

// Prints the name and rate so rows that share a name can be told apart in output.
void PrintTo (const ModulationCase& c, std::ostream* os)   { *os << c.name << " " << c.rate << " Hz"; }

class Modulation : public ::testing::TestWithParam<ModulationCase> {};

TEST_P (Modulation, SweepsAtItsRate)
{
    const auto c = GetParam();
    auto plugin = c.create (c.rate);
    initialise (*plugin);

    const double period = 1.0 / c.rate;
    // Three and a half periods plus half a second: at 1 Hz that is 4 s. This leaves room for the
    // skipped start-up and for lags up to 1.4 periods.
    auto buffer = makeSine (2, (int) (testSampleRate * (period * 3.5 + 0.5)), c.toneHz, 0.5f);
    process (*plugin, buffer);

    // Guards the period check, which would otherwise report some lag even for an unmodulated tone.
    EXPECT_GT (envelopeSwingDb (buffer, c.toneHz), 3.0);     // it does modulate
    // The best-matching lag between 0.7 and 1.4 periods must be within 2% of the set period.
    EXPECT_NEAR (modulationPeriod (buffer, c.toneHz, period * 0.7, period * 1.4), period, period * 0.02);
}

INSTANTIATE_TEST_SUITE_P (Table, Modulation, ::testing::Values (
    ModulationCase { "chorus", [] (float rate)
    {
        auto p = makePlugin<ChorusPlugin>();
        p->speedHz->setParameter (rate, juce::sendNotification);
        // A fixed depth, so the two chorus rows differ only in speed.
        p->depthMs->setParameter (1.0f, juce::sendNotification);
        return BuiltInPlugin::Ptr (p.get());
    }, 1.0f, 250.0 },
    ModulationCase { "chorus", [] (float rate)
    {
        auto p = makePlugin<ChorusPlugin>();
        p->speedHz->setParameter (rate, juce::sendNotification);
        p->depthMs->setParameter (1.0f, juce::sendNotification);
        return BuiltInPlugin::Ptr (p.get());
    }, 2.5f, 250.0 },
    ModulationCase { "phaser", [] (float rate)
    {
        auto p = makePlugin<PhaserPlugin>();
        p->rate->setParameter (rate, juce::sendNotification);
        return BuiltInPlugin::Ptr (p.get());
    }, 0.4f, 700.0 },
    ModulationCase { "phaser", [] (float rate)
    {
        auto p = makePlugin<PhaserPlugin>();
        p->rate->setParameter (rate, juce::sendNotification);
        return BuiltInPlugin::Ptr (p.get());
    }, 1.5f, 700.0 }),
    [] (const auto& info) { return std::string (info.param.name) + std::to_string (info.index); });

TEST (ChorusPlugin, WidthPutsTheSidesOutOfStep)
{
    auto narrow = makePlugin<ChorusPlugin>();
    narrow->width->setParameter (0.0f, juce::sendNotification);
    auto wide = makePlugin<ChorusPlugin>();
    wide->width->setParameter (1.0f, juce::sendNotification);

    // Subtracts the right channel from the left and measures what remains from 100 ms onward, so
    // identical sides give 0.
    auto sideDifference = [] (ChorusPlugin& p)
    {
        initialise (p);
        auto buffer = makeSine (2, 48000, 250.0, 0.5f);
        process (p, buffer);
        buffer.addFrom (0, 0, buffer, 1, 0, 48000, -1.0f);
        return rmsLevel (buffer, 0, 4800, 43200);
    };

    // With width 0 both sides must match to within 1e-6; with width 1 they must differ clearly.
    EXPECT_LT (sideDifference (*narrow), 1.0e-6);
    EXPECT_GT (sideDifference (*wide), 0.05);
}

//==============================================================================
struct FilterCase
{
    bool highPass;
    float cutoff;
    double toneHz;
};

/** A two-pole Butterworth filter made digital by the bilinear transform, as the state-variable
    filter is: the analogue response at the frequency warped onto the cut-off's scale. */
double butterworthDb (bool highPass, double cutoff, double frequency)
{
    // Bilinear prewarping maps a frequency onto tan(π f / sample rate), the scale on which the
    // digital filter matches the analogue one.
    const auto warp = [] (double f) { return std::tan (juce::MathConstants<double>::pi * f / testSampleRate); };
    auto ratio = warp (frequency) / warp (cutoff);

    if (highPass)
        ratio = 1.0 / ratio;

    // A two-pole Butterworth has power gain 1 / (1 + r⁴). At r = 1 that is -3.01 dB. With a 1000
    // Hz cut-off and a 2000 Hz tone, r ≈ 2.009, which gives about -12.4 dB.
    return -10.0 * std::log10 (1.0 + std::pow (ratio, 4.0));
}

class FilterResponse : public ::testing::TestWithParam<FilterCase> {};

TEST_P (FilterResponse, LevelAtAndBeyondTheCutOff)
{
    const auto c = GetParam();
    auto filter = makePlugin<LowPassPlugin>();
    filter->setMode (c.highPass);
    filter->frequency->setParameter (c.cutoff, juce::sendNotification);
    const double expected = butterworthDb (c.highPass, c.cutoff, c.toneHz);
    // The plugin must match the reference to within 0.05 dB.
    EXPECT_NEAR (filteredLevelDb (*filter, c.toneHz), expected, 0.05);

    // At the cut-off the reference must itself give -3 dB, so a wrong reference formula cannot
    // pass along with the plugin.
    if (c.toneHz == c.cutoff)
        EXPECT_NEAR (expected, -3.01, 0.01);
}

INSTANTIATE_TEST_SUITE_P (Table, FilterResponse, ::testing::Values (
    FilterCase { false, 1000.0f, 1000.0 },      // -3 dB at the cut-off
    FilterCase { false, 1000.0f, 2000.0 },      // about 12 dB per octave beyond it
    FilterCase { false, 1000.0f, 4000.0 },
    FilterCase { false, 1000.0f, 8000.0 },
    FilterCase { false, 1000.0f, 100.0 },       // pass band untouched
    FilterCase { false, 4000.0f, 4000.0 },      // the default cut-off
    FilterCase { true, 1000.0f, 1000.0 },
    FilterCase { true, 1000.0f, 500.0 },
    FilterCase { true, 1000.0f, 250.0 },
    FilterCase { true, 1000.0f, 125.0 },
    FilterCase { true, 1000.0f, 10000.0 }));

TEST (LowPassPlugin, SlopeIsTwelveDecibelsPerOctaveWellBeyondTheCutOff)
{
    auto filter = makePlugin<LowPassPlugin>();
    filter->frequency->setParameter (500.0f, juce::sendNotification);
    // 2000 and 4000 Hz are two and three octaves above a 500 Hz cut-off, so their difference is
    // the slope of one octave.
    const double octaveSlope = filteredLevelDb (*filter, 2000.0) - filteredLevelDb (*filter, 4000.0);
    EXPECT_NEAR (octaveSlope, 12.0, 0.6);
}

TEST (LowPassPlugin, ModeTextAndDefaults)
{
    auto filter = makePlugin<LowPassPlugin>();
    EXPECT_FALSE (filter->isHighPass());
    EXPECT_FLOAT_EQ (filter->frequency->getCurrentValue(), 4000.0f);

    // The mode is read from text, and anything other than "highpass" reads as low-pass.
    filter->state.setProperty ("mode", "highpass", nullptr);
    EXPECT_TRUE (filter->isHighPass());
    filter->state.setProperty ("mode", "nonsense", nullptr);
    EXPECT_FALSE (filter->isHighPass());
}

//==============================================================================
struct PitchCase
{
    float semitones;
    double inputHz;
};

class PitchShift : public ::testing::TestWithParam<PitchCase> {};

TEST_P (PitchShift, MovesAToneBySemitones)
{
    const auto c = GetParam();
    auto shifter = makePlugin<PitchShiftPlugin>();
    shifter->semitonesUp->setParameter (c.semitones, juce::sendNotification);
    initialise (*shifter);

    // Two seconds of tone; pitch and level are measured on the second second only, after the
    // shifter has settled.
    auto buffer = makeSine (2, 96000, c.inputHz, 0.5f);
    process (*shifter, buffer);

    // For example, 7 semitones on 440 Hz gives 440 × 2^(7/12) ≈ 659.26 Hz.
    const double expected = c.inputHz * std::pow (2.0, c.semitones / 12.0);

    for (int ch = 0; ch < 2; ++ch)
    {
        const double measured = tembrel::test::estimatePitch (buffer, ch, 48000, 48000, testSampleRate);
        // Each channel must be within 5 cents of the target and keep an RMS above 0.1, against
        // about 0.354 for the 0.5 input sine.
        EXPECT_NEAR (tembrel::test::centsBetween (expected, measured), 0.0, 5.0) << "channel " << ch << ": " << measured << " Hz";
        EXPECT_GT (rmsLevel (buffer, ch, 48000, 48000), 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, PitchShift, ::testing::Values (
    PitchCase { 7.0f, 440.0 },
    PitchCase { -5.0f, 440.0 },
    PitchCase { 12.0f, 220.0 },
    PitchCase { 0.0f, 440.0 }));

TEST (PitchShiftPlugin, AChangeOfTheShiftReachesTheSoundThatFollows)
{
    auto shifter = makePlugin<PitchShiftPlugin>();
    shifter->semitonesUp->setParameter (7.0f, juce::sendNotification);
    initialise (*shifter);

    auto first = makeSine (2, 48000, 440.0, 0.5f);
    process (*shifter, first);

    // The shift changes between process calls with no re-initialisation, as automation would
    // change it.
    shifter->semitonesUp->setParameter (-12.0f, juce::sendNotification);
    auto second = makeSine (2, 96000, 440.0, 0.5f);
    process (*shifter, second);

    // 659.2551 is 440 Hz raised 7 semitones, and -12 semitones halves 440 to 220. Each estimate
    // uses the second half of its own buffer, so the second one falls well after the change.
    EXPECT_NEAR (tembrel::test::centsBetween (659.2551, tembrel::test::estimatePitch (first, 0, 24000, 24000, testSampleRate)), 0.0, 5.0);
    EXPECT_NEAR (tembrel::test::centsBetween (220.0, tembrel::test::estimatePitch (second, 0, 48000, 48000, testSampleRate)), 0.0, 5.0);
}

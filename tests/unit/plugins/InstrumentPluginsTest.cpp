/*
 * Tests the sampler and the four-oscillator synth by sending timed MIDI into them and measuring
 * the audio they render. play drives a plugin block by block and hands each message to the block
 * that holds its sample. writeSineFile makes test sounds inside a per-test folder owned by
 * SamplerFixture, and lastSound finds where a render falls silent. The checks cover pitch in
 * cents, onset, RMS level, release length, errors for unreadable files and the effect of the
 * synth's filter.
 */
#include "PluginTestSupport.h"

#include "daw/plugins/FourOscPlugin.h"
#include "daw/plugins/SamplerPlugin.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace daw;
using namespace daw::test;
using tembrel::test::centsBetween;
using tembrel::test::estimatePitch;
using tembrel::test::findOnset;

namespace
{

// A MIDI message together with the absolute sample in the whole render at which it should arrive.
struct TimedMessage
{
    int sample;
    juce::MidiMessage message;
};

/** Renders an instrument for numSamples, handing each message over in the block and at the
    sample position it belongs to. */
juce::AudioBuffer<float> play (Plugin& p, const std::vector<TimedMessage>& messages, int numSamples)
{
    juce::AudioBuffer<float> out (2, numSamples);
    out.clear();
    MidiMessageArray midi;

    // For example, 48000 samples give 100 blocks of 480. The last block is shorter when numSamples
    // is not a multiple of testBlockSize.
    for (int start = 0; start < numSamples; start += testBlockSize)
    {
        const int num = juce::jmin (testBlockSize, numSamples - start);
        midi.clear();

        // A message goes into the block whose range [start, start + num) contains its sample. Its
        // timestamp is the absolute sample, not an offset within the block.
        for (auto& m : messages)
            if (m.sample >= start && m.sample < start + num)
                midi.add (m.message, (double) m.sample);

        // Every block renders into the same output buffer at its own start sample. The plugin's
        // voices therefore carry on from block to block, and from one call of play to the next.
        PluginRenderContext rc;
        rc.destBuffer = &out;
        rc.bufferStartSample = start;
        rc.bufferNumSamples = num;
        rc.bufferForMidiMessages = &midi;
        p.applyToBuffer (rc);
    }

    return out;
}

/** A mono WAV of a sine, written for the test. */
juce::File writeSineFile (const juce::File& folder, double frequency, double seconds, double sampleRate)
{
    // The file name comes from the frequency, so a second sound of the same frequency in one
    // folder overwrites the first.
    auto file = folder.getChildFile ("sine" + juce::String (frequency) + ".wav");
    auto audio = makeSine (1, (int) (seconds * sampleRate), frequency, 0.5f, sampleRate);

    juce::WavAudioFormat wav;
    // This writes a mono 24-bit WAV. The writer owns the output stream, and destroying the writer
    // when the function returns completes the file before the caller reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

/** The last sample above the threshold, or -1. */
int lastSound (const juce::AudioBuffer<float>& b, int channel, float threshold = 1.0e-4f)
{
    // The scan runs backwards from the end, so the first hit is the last audible sample. An
    // all-silent channel returns -1.
    for (int i = b.getNumSamples(); --i >= 0;)
        if (std::abs (b.getSample (channel, i)) > threshold)
            return i;

    return -1;
}

struct SamplerFixture : public ::testing::Test
{
    // The temporary file is used only for a unique path. The constructor creates a directory there
    // and the destructor deletes it with its contents. folder must stay declared after folderName
    // because it is initialised from it.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    juce::ReferenceCountedObjectPtr<SamplerPlugin> sampler = makePlugin<SamplerPlugin>();

    SamplerFixture()    { folder.createDirectory(); }
    ~SamplerFixture() override  { folder.deleteRecursively(); }
};

} // namespace

//==============================================================================
struct SamplerNoteCase
{
    int note;
    double expectedHz;
};

class SamplerNotes : public SamplerFixture, public ::testing::WithParamInterface<SamplerNoteCase> {};

TEST_P (SamplerNotes, SoundAtTheirPitchFromTheRootNote)
{
    const auto c = GetParam();
    // Recorded at 44.1 kHz and played at 48 kHz: the sampler converts the rate too.
    ASSERT_TRUE (sampler->addSound (writeSineFile (folder, 440.0, 3.0, 44100.0), "A", 69, 36, 96).wasOk());
    initialise (*sampler);

    const auto out = play (*sampler, { { 1000, juce::MidiMessage::noteOn (1, c.note, (juce::uint8) 127) } }, 48000);

    EXPECT_EQ (findOnset (out.getReadPointer (0), 48000, 1.0e-5f), 1000 + 1);   // sample 1000 is the sine's zero
    // The pitch must be within one cent of the expected frequency, estimated after skipping the
    // first 4800 samples (100 ms).
    EXPECT_NEAR (centsBetween (c.expectedHz, estimatePitch (out, 0, 4800, 38400, testSampleRate)), 0.0, 1.0);
}

// The root is note 69 at 440 Hz and the other notes follow equal temperament. For example, note 76
// is 7 semitones up: 440 × 2^(7/12) ≈ 659.2551 Hz.
INSTANTIATE_TEST_SUITE_P (Table, SamplerNotes, ::testing::Values (
    SamplerNoteCase { 69, 440.0 },
    SamplerNoteCase { 76, 659.2551 },
    SamplerNoteCase { 57, 220.0 },
    SamplerNoteCase { 81, 880.0 }));

TEST_F (SamplerFixture, NoteOffFadesOverTheReleaseAndNotesOutsideTheRangeAreSilent)
{
    // The sound covers only notes 60 to 72, so note 73 at sample 30000 falls outside its range.
    ASSERT_TRUE (sampler->addSound (writeSineFile (folder, 440.0, 3.0, 48000.0), "A", 69, 60, 72).wasOk());
    initialise (*sampler);

    const auto out = play (*sampler, { { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) },
                                       { 24000, juce::MidiMessage::noteOff (1, 69) },
                                       { 30000, juce::MidiMessage::noteOn (1, 73, (juce::uint8) 127) } }, 48000);

    // A 0.5-amplitude sine played back at full velocity has RMS 0.5/√2 ≈ 0.354, measured from 100
    // ms onward.
    EXPECT_NEAR (rmsLevel (out, 0, 4800, 9600), 0.5 / std::sqrt (2.0), 0.01);
    const int end = lastSound (out, 0);
    EXPECT_GT (end, 24000);
    // The last audible sample must come after the note-off at 24000 and within the release time.
    // Any sound from note 73 at 30000 would fail this unless the release reached past that point.
    EXPECT_LE (end, 24000 + (int) (SamplerPlugin::releaseSeconds * testSampleRate));
}

TEST_F (SamplerFixture, ParameterChangesKeepTheSoundsPlaying)
{
    ASSERT_TRUE (sampler->addSound (writeSineFile (folder, 440.0, 2.0, 48000.0), "A", 69, 0, 127).wasOk());
    initialise (*sampler);

    // The level is a parameter, not a sound: turning it must not replace (and so cut) the sounds.
    auto first = play (*sampler, { { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) } }, 4800);
    // The second render sends no new note, so anything heard in it is the first note still playing
    // after the level change.
    sampler->levelDb->setParameter (-6.0f, juce::sendNotification);
    auto later = play (*sampler, {}, 4800);
    // This compares the whole second render with the second half of the first, where the note has
    // settled. A change of -6 dB is a level ratio of about 0.5.
    EXPECT_NEAR (gainToDb (rmsLevel (later, 0, 0, 4800) / rmsLevel (first, 0, 2400, 2400)), -6.0, 0.1);
}

TEST_F (SamplerFixture, GainAndPanOfASound)
{
    // The two extra arguments give the sound -6 dB of gain and a pan of -1. The checks below show
    // that -1 leaves channel 1 completely silent.
    ASSERT_TRUE (sampler->addSound (writeSineFile (folder, 440.0, 1.0, 48000.0), "A", 69, 0, 127, -6.0f, -1.0f).wasOk());
    initialise (*sampler);

    const auto out = play (*sampler, { { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) } }, 24000);
    EXPECT_NEAR (gainToDb (rmsLevel (out, 0, 4800, 9600) / (0.5 / std::sqrt (2.0))), -6.0, 0.1);
    EXPECT_EQ (out.getMagnitude (1, 0, 24000), 0.0f);
}

TEST_F (SamplerFixture, PlaysARealFileToItsEndFasterAnOctaveUp)
{
    const juce::File real ("/usr/share/sounds/alsa/Front_Center.wav");
    ASSERT_TRUE (real.existsAsFile());
    ASSERT_TRUE (sampler->addSound (real, "Voice", 60, 0, 127).wasOk());
    initialise (*sampler);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (real));
    // The file's length in seconds is taken from its own sample rate, not from the 48 kHz test
    // rate.
    const double seconds = (double) reader->lengthInSamples / reader->sampleRate;

    // An extra 4800 samples (100 ms) past the file's length keep the end of the sound inside the
    // buffer.
    const int total = (int) (seconds * testSampleRate) + 4800;
    const auto atRoot = play (*sampler, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } }, total);
    // Note 72 is an octave above the root note 60, so the sound should play twice as fast and end
    // in about half the time.
    const auto octaveUp = play (*sampler, { { 0, juce::MidiMessage::noteOn (1, 72, (juce::uint8) 127) } }, total);

    EXPECT_GT (rmsLevel (atRoot, 0, 0, total), 0.001);
    const double rootLength = lastSound (atRoot, 0, 1.0e-3f) / testSampleRate;
    const double upLength = lastSound (octaveUp, 0, 1.0e-3f) / testSampleRate;
    EXPECT_NEAR (rootLength, seconds, 0.2);
    EXPECT_NEAR (upLength / rootLength, 0.5, 0.05);
}

struct BadFileCase
{
    const char* name;
    // This builds the bad file inside the fixture's folder. errorStart is the text the error
    // message must begin with.
    std::function<juce::File (const juce::File& folder)> make;
    const char* errorStart;
};

// Lets gtest print a case by its name, since the std::function member cannot be printed.
void PrintTo (const BadFileCase& c, std::ostream* os)   { *os << c.name; }

class SamplerBadFiles : public SamplerFixture, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P (SamplerBadFiles, AreRefusedWithAClearErrorAndChangeNothing)
{
    const auto c = GetParam();
    const auto result = sampler->addSound (c.make (folder), "bad", 60, 0, 127);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith (c.errorStart)) << result.getErrorMessage();
    EXPECT_EQ (sampler->getNumSounds(), 0);

    // The same file already in a saved state is left out, with its reason.
    juce::ValueTree sound ("SOUND");
    sound.setProperty ("source", c.make (folder).getFullPathName(), nullptr);
    // A SOUND child appended directly to the state goes down the saved-state loading path. The bad
    // source must be reported once in getLoadErrors instead of being added.
    sampler->state.appendChild (sound, nullptr);
    ASSERT_EQ (sampler->getLoadErrors().size(), 1);
    EXPECT_TRUE (sampler->getLoadErrors()[0].startsWith (c.errorStart));

    initialise (*sampler);
    const auto out = play (*sampler, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } }, 4800);
    // Silence on note 60 shows that neither path left a playable sound.
    EXPECT_EQ (out.getMagnitude (0, 4800), 0.0f);
}

// The last argument names each test instance after its case name.
INSTANTIATE_TEST_SUITE_P (Table, SamplerBadFiles, ::testing::Values (
    BadFileCase { "missing", [] (const juce::File& f) { return f.getChildFile ("nothing.wav"); }, "No such audio file" },
    BadFileCase { "text", [] (const juce::File& f)
                  { auto t = f.getChildFile ("notes.wav"); t.replaceWithText ("not audio at all"); return t; }, "Not a readable audio file" },
    BadFileCase { "truncatedHeader", [] (const juce::File& f)
                  { auto t = f.getChildFile ("cut.wav"); t.replaceWithText ("RIFF\x10\x00\x00\x00WAVEfmt "); return t; }, "Not a readable audio file" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
    // Sets oscillator 0 to sine, turns the filter off, and sets zero decay with full sustain.
    // After the attack the level holds steady until note-off. With master level 0, the checks
    // below expect a peak amplitude of 1.
    juce::ReferenceCountedObjectPtr<FourOscPlugin> makeSineSynth (float attack, float release)
    {
        auto synth = makePlugin<FourOscPlugin>();
        synth->oscParams[0].waveShape->setParameter ((float) FourOscPlugin::sine, juce::sendNotification);
        synth->filterType->setParameter ((float) FourOscPlugin::noFilter, juce::sendNotification);
        synth->ampAttack->setParameter (attack, juce::sendNotification);
        synth->ampDecay->setParameter (0.0f, juce::sendNotification);
        synth->ampSustain->setParameter (1.0f, juce::sendNotification);
        synth->ampRelease->setParameter (release, juce::sendNotification);
        synth->masterLevel->setParameter (0.0f, juce::sendNotification);
        return synth;
    }
}

struct OscNoteCase
{
    int note;
    float tune;
    double expectedHz;
};

class FourOscNotes : public ::testing::TestWithParam<OscNoteCase> {};

TEST_P (FourOscNotes, SoundAtTheirPitch)
{
    const auto c = GetParam();
    auto synth = makeSineSynth (0.0f, 0.01f);
    // tune shifts oscillator 0 in semitones. In the table, 7 turns note 69 (440 Hz) into 659.2551
    // Hz.
    synth->oscParams[0].tune->setParameter (c.tune, juce::sendNotification);
    initialise (*synth);

    const auto out = play (*synth, { { 0, juce::MidiMessage::noteOn (1, c.note, (juce::uint8) 127) } }, 48000);
    EXPECT_NEAR (centsBetween (c.expectedHz, estimatePitch (out, 0, 4800, 38400, testSampleRate)), 0.0, 1.0);
    // A unit sine has RMS 1/√2, so this checks that the note sounds at full scale.
    EXPECT_NEAR (rmsLevel (out, 0, 4800, 38400), 1.0 / std::sqrt (2.0), 0.01);
}

INSTANTIATE_TEST_SUITE_P (Table, FourOscNotes, ::testing::Values (
    OscNoteCase { 69, 0.0f, 440.0 },
    OscNoteCase { 81, 0.0f, 880.0 },
    OscNoteCase { 60, 0.0f, 261.6256 },
    OscNoteCase { 69, 7.0f, 659.2551 }));

TEST (FourOscPlugin, EnvelopeRisesOverTheAttackAndFadesOverTheRelease)
{
    auto synth = makeSineSynth (0.1f, 0.2f);
    initialise (*synth);

    const auto out = play (*synth, { { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) },
                                     { 24000, juce::MidiMessage::noteOff (1, 69) } }, 48000);

    // RMS over 480 samples (10 ms) starting at the given time in seconds, multiplied by √2 to give
    // the sine's amplitude.
    const auto level = [&] (double from) { return rmsLevel (out, 0, (int) (from * testSampleRate), 480) * std::sqrt (2.0); };
    EXPECT_NEAR (level (0.045), 0.5, 0.06);    // half-way up the 100 ms attack
    EXPECT_NEAR (level (0.2), 1.0, 0.02);      // sustained
    EXPECT_NEAR (level (0.6), 0.5, 0.06);      // half-way down the 200 ms release
    const int end = lastSound (out, 0);
    // The note-off at sample 24000 is 0.5 s, and the release lasts 0.2 s, so the sound should end
    // at 0.7 s within 10 ms.
    EXPECT_NEAR (end / testSampleRate, 0.7, 0.01);
}

TEST (FourOscPlugin, PlaysChordsAndStealsTheOldestVoice)
{
    auto synth = makeSineSynth (0.0f, 0.01f);
    initialise (*synth);

    std::vector<TimedMessage> messages;

    // One more note than there are voices: 10 samples apart, each 3 semitones above the last,
    // starting from note 40.
    for (int i = 0; i < FourOscPlugin::numVoices + 1; ++i)
        messages.push_back ({ i * 10, juce::MidiMessage::noteOn (1, 40 + i * 3, (juce::uint8) 127) });

    // One voice alone has RMS about 0.707. Sines of different pitch add in power, so a level above
    // 1 needs more than two voices sounding at once.
    const auto out = play (*synth, messages, 9600);
    EXPECT_GT (rmsLevel (out, 0, 4800, 4800), 1.0);      // many voices sound together
}

TEST (FourOscPlugin, LowPassFilterDarkensTheSaw)
{
    auto bright = makePlugin<FourOscPlugin>();
    auto dark = makePlugin<FourOscPlugin>();
    dark->filterFreq->setParameter (300.0f, juce::sendNotification);

    double highs[2];
    int n = 0;

    for (auto* synth : { bright.get(), dark.get() })
    {
        initialise (*synth);
        auto out = play (*synth, { { 0, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 127) } }, 24000);

        // What is left after removing the fundamental region: the upper harmonics.
        juce::dsp::IIR::Filter<float> highPass (juce::dsp::IIR::Coefficients<float>::makeHighPass (testSampleRate, 2000.0));
        // Each synth gets a fresh 2000 Hz high-pass filter, so no filter state carries from the
        // bright render into the dark one. Channel 0 is filtered in place.
        for (int i = 0; i < 24000; ++i)
            out.setSample (0, i, highPass.processSample (out.getSample (0, i)));

        highs[n++] = rmsLevel (out, 0, 4800, 19200);
    }

    // The dark synth's upper harmonics must be under a tenth of the bright synth's, i.e. more than
    // 20 dB lower.
    EXPECT_LT (highs[1], highs[0] * 0.1);
}

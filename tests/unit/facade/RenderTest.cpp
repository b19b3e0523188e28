#include "FacadeFixture.h"

#include "support/FileSizeLimit.h"
#include "support/SignalMeasures.h"

#include "engine/render/TaskRunner.h"
#include "protocol/ErrorCodes.h"
#include "protocol/RequestValue.h"

#include "daw/model/EditUtilities.h"
#include "daw/model/MidiClip.h"
#include "daw/model/WaveAudioClip.h"
#include "daw/plugins/VolumeAndPanPlugin.h"
#include "daw/playback/TransportControl.h"

#include <sys/resource.h>
#include <csignal>

using namespace facadetests;

namespace
{
    constexpr double rate = 48000.0;

    /** Runs render jobs as the application does (a worker thread, the message loop kept going)
        and keeps what it was told. */
    struct RecordingUI : public daw::UIBehaviour
    {
        void runTaskWithProgressBar (daw::ThreadPoolJobWithProgress& job) override
        {
            const auto start = juce::Time::currentTimeMillis();
            runJobWhileDispatching (job,
                                    [&] (float p)
                                    {
                                        progress.push_back ({ juce::Time::currentTimeMillis() - start, p });

                                        if (duringRender != nullptr)
                                            std::exchange (duringRender, nullptr)();
                                    },
                                    [&] { ++ends; });
        }

        void showWarningMessage (const juce::String& text) override   { warnings.add (text); }

        std::vector<std::pair<juce::int64, float>> progress;
        int ends = 0;
        juce::StringArray warnings;
        std::function<void()> duringRender;    // run once, at the first progress report
    };

    struct RenderTest : public FacadeFixture
    {
        void SetUp() override
        {
            facade.reset();
            ui = new RecordingUI();
            facade = std::make_unique<CountingFacade> (ui);
            openTestDevice (rate, 480);
            useTinySoundFont (facade->song());
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bounces").getNonexistentSibling();
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override    { folder.deleteRecursively(); }

        /** A MIDI clip on the song's first MIDI track (or another) over [start, end) protocol
            seconds, playing the notes (key, protocol start second, length in seconds) at 120 bpm,
            after setting the controllers (number, value) at its start. */
        void addMidiClip (double start, double end, std::vector<std::tuple<int, double, double>> notes, int midiTrack = 0,
                          std::vector<std::pair<int, int>> controllers = {})
        {
            auto* track = facade->getMidiTrack (midiTrack);
            ASSERT_NE (track, nullptr);
            auto clip = track->insertClipWithState ({}, "notes", daw::TrackItem::Type::midi,
                                                    { daw::TimeRange::between (start + 4.0, end + 4.0), 0.0 }, false, false);
            auto* midi = dynamic_cast<daw::MidiClip*> (clip.get());
            ASSERT_NE (midi, nullptr);

            for (auto [number, value] : controllers)
                midi->getSequence().addControllerEvent (daw::BeatPosition::fromBeats (0.0), number, value * 128);

            for (auto [key, at, length] : notes)
                midi->getSequence().addNote (key, daw::BeatPosition::fromBeats ((at - start) * 2.0),
                                             daw::BeatDuration::fromBeats (length * 2.0), 100);

            facade->applyMidiChannelsToClips();
        }

        /** updateSongTrack with the settings object's text. */
        juce::Result update (TrackId track, const std::string& settings)
        {
            RequestDocument document;
            EXPECT_TRUE (document.parse (settings)) << settings;
            return facade->updateSongTrack (track, document.getRoot());
        }

        juce::File writeSine (const juce::String& name, double frequency, double seconds)
        {
            const auto file = folder.getChildFile (name);
            juce::AudioBuffer<float> buffer (1, (int) (seconds * rate));

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 1, 24, {}, 0));
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
            return file;
        }

        /** The file's first channel, with its sample rate and bit depth. */
        struct Wav { juce::AudioBuffer<float> samples; double sampleRate = 0; unsigned int bits = 0; };

        static Wav readWav (const juce::File& file)
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
            Wav result;

            if (reader == nullptr)
                return result;

            result.sampleRate = reader->sampleRate;
            result.bits = reader->bitsPerSample;
            result.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&result.samples, 0, (int) reader->lengthInSamples, 0, true, true);
            return result;
        }

        /** Files in the folder other than the ones named. */
        juce::StringArray strayFiles (const juce::StringArray& expected = {}) const
        {
            juce::StringArray names;

            for (auto& f : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*"))
                if (! expected.contains (f.getFileName()))
                    names.add (f.getFileName());

            for (auto& f : folder.findChildFiles (juce::File::findFiles, false, ".*"))
                names.add (f.getFileName());

            return names;
        }

        RecordingUI* ui = nullptr;
        juce::File folder;
    };

    double levelAround (const juce::AudioBuffer<float>& b, double from, double to)
    {
        return tembrel::test::rmsLevel (b, 0, (int) (from * rate), (int) ((to - from) * rate));
    }
}

TEST_F (RenderTest, MidiNotesAreRenderedAtTheirTimesAndPitchesOverTheSongPlusFourSeconds)
{
    addMidiClip (0.0, 3.0, { { 69, 0.5, 1.0 }, { 81, 2.0, 0.5 } });
    const auto file = folder.getChildFile ("song.wav");

    LogCapture log;
    ASSERT_TRUE (facade->renderSong (file));

    // Every track is listed, audio or not, and the master plugins before them.
    EXPECT_TRUE (log.getLines().contains (facade->getMidiTrack (0)->getName()));

    const auto wav = readWav (file);
    EXPECT_EQ (wav.sampleRate, rate);
    EXPECT_EQ (wav.bits, 24u);
    EXPECT_EQ (wav.samples.getNumSamples(), (int) (7.0 * rate));   // 3 s of song, then 4 s more

    const auto& s = wav.samples;
    EXPECT_LT (levelAround (s, 0.0, 0.45), 1.0e-4);
    EXPECT_GT (levelAround (s, 0.6, 1.4), 0.01);
    EXPECT_NEAR (tembrel::test::estimatePitch (s, 0, (int) (0.6 * rate), (int) (0.8 * rate), rate), 440.0, 0.5);
    EXPECT_NEAR (tembrel::test::findOnset (s.getReadPointer (0), s.getNumSamples(), 0.005f) / rate, 0.5, 0.005);
    EXPECT_LT (levelAround (s, 1.6, 1.95), 1.0e-3);
    EXPECT_NEAR (tembrel::test::estimatePitch (s, 0, (int) (2.05 * rate), (int) (0.4 * rate), rate), 880.0, 1.0);
    EXPECT_LT (levelAround (s, 3.0, 7.0), 1.0e-3);

    // The job ran to its end once; the song's own playback context is back.
    EXPECT_EQ (ui->ends, 1);
    EXPECT_EQ (facade->song().getStatusText(), "inactive");
    EXPECT_EQ (strayFiles ({ "song.wav" }), juce::StringArray());
}

TEST_F (RenderTest, AudioClipsAreRenderedFromTheAudioTracks)
{
    const auto sine = writeSine ("sine.wav", 1000.0, 2.0);
    auto* track = facade->getTrackById (1000);
    ASSERT_NE (track, nullptr);
    ASSERT_NE (track->insertWaveClip ("sine", sine, { daw::TimeRange::between (5.0, 7.0), 0.0 }, false), nullptr);

    const auto file = folder.getChildFile ("audio.wav");
    ASSERT_TRUE (facade->renderSong (file));

    const auto wav = readWav (file);
    EXPECT_EQ (wav.samples.getNumSamples(), (int) (7.0 * rate));
    EXPECT_LT (levelAround (wav.samples, 0.0, 0.95), 1.0e-4);
    EXPECT_GT (levelAround (wav.samples, 1.1, 2.9), 0.05);
    EXPECT_NEAR (tembrel::test::estimatePitch (wav.samples, 0, (int) (1.1 * rate), (int) (1.8 * rate), rate), 1000.0, 0.5);
    // Only the audio tracks' reverb tail follows the clip.
    EXPECT_LT (levelAround (wav.samples, 3.5, 7.0), 0.05 * levelAround (wav.samples, 1.1, 2.9));
}

TEST_F (RenderTest, APluginOnTheMasterPlaysInBouncesAndLivePlaybackUntilItIsRemoved)
{
    addMidiClip (0.0, 2.0, { { 69, 0.0, 2.0 } });
    auto& song = facade->song();

    daw::Track* master = nullptr;

    for (auto* t : daw::getAllTracks (song))
        if (t->isMasterTrack())
            master = t;

    ASSERT_NE (master, nullptr);
    ASSERT_NE (master->getPluginList(), nullptr);

    /** The bounce's level while the note sounds, and the live output's over the same part of the
        note, played from the start of the song. */
    auto measure = [&] (const juce::String& name) -> std::pair<double, double>
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (facade->renderSong (file));
        const auto bounced = levelAround (readWav (file).samples, 0.3, 1.7);

        pump (100);   // the live graph follows the edit on its next timer turn
        output.clear();
        facade->songPlay ({ 0.0, TimeUnit::seconds }, { 2.5, TimeUnit::seconds }, false);
        run ((int) (2.5 * rate));
        facade->stopPlayback (false);
        pump();

        const int onset = tembrel::test::findOnset (output.data(), (int) output.size(), 0.005f);
        EXPECT_GE (onset, 0);
        const auto live = tembrel::test::rmsLevel (output.data() + juce::jmax (0, onset) + (int) (0.3 * rate), (int) (1.2 * rate));
        return { bounced, live };
    };

    const auto bare = measure ("bare.wav");
    ASSERT_GT (bare.first, 0.01);
    ASSERT_GT (bare.second, 0.01);

    auto plugin = song.getPluginCache().createNewPlugin (daw::VolumeAndPanPlugin::xmlTypeName, {});
    master->getPluginList()->insertPlugin (plugin, 0, nullptr);
    dynamic_cast<daw::VolumeAndPanPlugin&> (*plugin).setVolumeDb (-12.0f);

    LogCapture log;
    const auto quieter = measure ("quieter.wav");
    EXPECT_TRUE (log.getLines().contains ("Master plugin: " + plugin->getName() + " volume"));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (quieter.first / bare.first), -12.0, 0.2);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (quieter.second / bare.second), -12.0, 0.5);

    plugin->deleteFromParent();
    const auto restored = measure ("restored.wav");
    EXPECT_NEAR (restored.first, bare.first, bare.first * 0.001);
    EXPECT_NEAR (restored.second, bare.second, bare.second * 0.05);
}

TEST_F (RenderTest, AnEmptyOrFullyMutedSongGivesBounceFailedAndNoFile)
{
    const auto empty = folder.getChildFile ("empty.wav");
    EXPECT_EQ (facade->bounce (empty).getErrorMessage(), "bounceFailed");
    EXPECT_FALSE (empty.exists());

    addMidiClip (0.0, 1.0, { { 69, 0.0, 0.5 } });

    for (auto* track : daw::getAudioTracks (facade->song()))
        track->setMute (true);

    LogCapture log;
    const auto muted = folder.getChildFile ("muted.wav");
    EXPECT_EQ (facade->bounce (muted).getErrorMessage(), "bounceFailed");
    EXPECT_FALSE (muted.exists());
    EXPECT_TRUE (log.getLines().contains (facade->getMidiTrack (0)->getName()));   // still listed
    EXPECT_EQ (strayFiles(), juce::StringArray());
}

TEST_F (RenderTest, AMutedSynthTrackSilencesTheMidiTracksRoutedToIt)
{
    addMidiClip (0.0, 1.0, { { 69, 0.0, 1.0 } });
    addMidiClip (0.0, 1.0, { { 81, 0.0, 1.0 } }, 20);   // on the second synthesiser
    facade->getSynthTrack (0)->setMute (true);

    const auto file = folder.getChildFile ("half.wav");
    ASSERT_TRUE (facade->renderSong (file));
    const auto wav = readWav (file);
    EXPECT_NEAR (tembrel::test::estimatePitch (wav.samples, 0, (int) (0.1 * rate), (int) (0.8 * rate), rate), 880.0, 1.0);
}

TEST_F (RenderTest, ProgressRisesAndTheEndIsReportedOnce)
{
    // Long enough that the render takes more than half a second even on a fast machine.
    for (int t = 0; t < 8; ++t)
        addMidiClip (0.0, 120.0, { { 60 + t, 0.0, 119.0 } }, t);

    // A second render asked for while one runs (another client, the Render button) is refused.
    std::optional<bool> nested;
    ui->duringRender = [&] { nested = facade->renderSong (folder.getChildFile ("nested.wav")); };

    ASSERT_TRUE (facade->renderSong (folder.getChildFile ("long.wav")));
    EXPECT_EQ (ui->ends, 1);
    ASSERT_TRUE (nested.has_value());
    EXPECT_FALSE (*nested);
    EXPECT_EQ (strayFiles ({ "long.wav" }), juce::StringArray());

    juce::int64 lastTime = 0;
    float lastProgress = 0.0f;

    for (auto [time, progress] : ui->progress)
    {
        EXPECT_GT (time - lastTime, 500);
        EXPECT_GE (progress, lastProgress);
        EXPECT_LE (progress, 1.0f);
        lastTime = time;
        lastProgress = progress;
    }
}

TEST_F (RenderTest, BouncesOfTheSameSongAreTheSameFile)
{
    // The song's length is not a whole number of the synthesiser's 64-sample steps, so a render
    // ends in the middle of one and the next would start there.
    addMidiClip (0.0, 1.01, { { 69, 0.1, 0.3 }, { 72, 0.5, 0.4 }, { 76, 0.61, 0.3 } });
    ASSERT_NE (std::llround (5.01 * rate) % 64, 0);

    // FluidSynth's first voices ever start from a state of their own, so the comparison starts
    // after a first render.
    ASSERT_TRUE (facade->renderSong (folder.getChildFile ("first.wav")));
    std::vector<Wav> bounces;

    for (const auto* name : { "second.wav", "third.wav", "fourth.wav" })
    {
        ASSERT_TRUE (facade->renderSong (folder.getChildFile (name)));
        bounces.push_back (readWav (folder.getChildFile (name)));
    }

    for (size_t i = 1; i < bounces.size(); ++i)
    {
        const auto& a = bounces[0].samples;
        const auto& b = bounces[i].samples;
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        float largest = 0.0f;

        for (int n = 0; n < a.getNumSamples(); ++n)
            largest = std::max (largest, std::abs (a.getSample (0, n) - b.getSample (0, n)));

        EXPECT_EQ (largest, 0.0f) << i;
    }
}

TEST_F (RenderTest, DuringABounceTheSongRefusesToPlayOrRecordAndKeepsItsNewPosition)
{
    // Long enough that the render is still running at its first progress report.
    for (int t = 0; t < 8; ++t)
        addMidiClip (0.0, 120.0, { { 60 + t, 0.0, 119.0 } }, t);

    const auto refused = errorResult (ErrorCode::bounceRunning);
    juce::Result playRange = juce::Result::ok(), playOn = juce::Result::ok(), bounceAgain = juce::Result::ok();
    std::string record;
    bool songHadContext = true, listenerPlayed = false;

    ui->duringRender = [&]
    {
        playRange = facade->songPlay ({ 0.0, TimeUnit::seconds }, { 5.0, TimeUnit::seconds }, false);
        playOn = facade->songPlay();
        bounceAgain = facade->bounce (folder.getChildFile ("second.wav"));
        record = facade->songRecordMidi (0, { 0.0, TimeUnit::beats }, { 4.0, TimeUnit::beats }, { 0.0, TimeUnit::beats });
        facade->setPlaybackPosition (ContextIds::song, { 7.0, TimeUnit::seconds });
        facade->resumeContext (ContextIds::song);
        songHadContext = facade->song().hasPlaybackContext();

        // The listener has plugins of its own: it may play meanwhile.
        facade->listenerPlay ({ 0.0, TimeUnit::seconds }, { 10.0, TimeUnit::seconds }, false);
        listenerPlayed = facade->listener().getTransport().isPlaying();
        facade->stopPlayback (false);
    };

    ASSERT_TRUE (facade->renderSong (folder.getChildFile ("long.wav")));

    EXPECT_EQ (playRange.getErrorMessage(), refused.getErrorMessage());
    EXPECT_EQ (playOn.getErrorMessage(), refused.getErrorMessage());
    EXPECT_EQ (bounceAgain.getErrorMessage(), refused.getErrorMessage());
    EXPECT_EQ (record, R"({"result": "error", "error":"bounceRunning"})");
    EXPECT_FALSE (songHadContext);
    EXPECT_TRUE (listenerPlayed);
    EXPECT_EQ (strayFiles ({ "long.wav" }), juce::StringArray());

    // Afterwards the song plays again, from where it was put meanwhile, and its wish to stay
    // active is followed.
    EXPECT_EQ (facade->song().getStatusText(), "active");
    EXPECT_TRUE (facade->songPlay().wasOk());
    EXPECT_TRUE (facade->song().getTransport().isPlaying());
    EXPECT_NEAR (facade->song().getTransport().getCurrentPosition().inSeconds(), 11.0, 0.05);
}

TEST_F (RenderTest, AFullDiskLeavesNoFileBehind)
{
    addMidiClip (0.0, 10.0, { { 69, 0.0, 9.0 } });
    const auto whole = folder.getChildFile ("whole.wav");
    ASSERT_TRUE (facade->renderSong (whole));
    const auto wholeSize = whole.getSize();
    whole.deleteFile();

    // Writes past the limit fail as they would on a full disk: early on, and for only the last
    // bytes, which reach the disk when the file is closed.
    for (const auto limitBytes : { (juce::int64) 200000, wholeSize - 100 })
    {
        SCOPED_TRACE (limitBytes);
        const auto file = folder.getChildFile ("full.wav");
        const auto rendered = [&]
        {
            FileSizeLimit limit (limitBytes);
            return facade->renderSong (file);
        }();

        EXPECT_FALSE (rendered);
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (strayFiles(), juce::StringArray());
    }
}

TEST_F (RenderTest, AMissingFolderGivesBounceFailed)
{
    addMidiClip (0.0, 1.0, { { 69, 0.0, 0.5 } });
    const auto file = folder.getChildFile ("no/such/folder.wav");
    EXPECT_EQ (facade->bounce (file).getErrorMessage(), "bounceFailed");
    EXPECT_FALSE (file.getParentDirectory().exists());
}

TEST_F (RenderTest, AMidiFileNameGivesTheNotesOfTheMarkedTracks)
{
    addMidiClip (0.0, 2.0, { { 69, 0.5, 1.0 } });
    addMidiClip (0.0, 2.0, { { 72, 0.0, 1.0 } }, 1);
    facade->getMidiTrack (1)->setMute (true);

    const auto file = folder.getChildFile ("song.mid");
    ASSERT_TRUE (facade->renderSong (file));

    juce::MidiFile midi;
    juce::FileInputStream in (file);
    ASSERT_TRUE (midi.readFrom (in));
    midi.convertTimestampTicksToSeconds();

    std::vector<std::pair<int, double>> noteOns;

    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (auto* e : *midi.getTrack (t))
            if (e->message.isNoteOn())
                noteOns.push_back ({ e->message.getNoteNumber(), e->message.getTimeStamp() });

    ASSERT_EQ (noteOns.size(), 1u);
    EXPECT_EQ (noteOns[0].first, 69);
    EXPECT_NEAR (noteOns[0].second, 0.5, 1.0e-3);
}

TEST_F (RenderTest, TheBounceEqualsTheLiveOutputOfTheSameRange)
{
    addMidiClip (0.0, 2.0, { { 69, 0.25, 1.0 }, { 76, 1.0, 0.75 } });
    const auto file = folder.getChildFile ("live.wav");
    ASSERT_TRUE (facade->renderSong (file));
    const auto wav = readWav (file);
    facade->songPlay ({ 0.0, TimeUnit::seconds }, { 6.0, TimeUnit::seconds }, false);
    pump();
    output.clear();
    run ((int) (6.0 * rate));

    // The live output starts with the block in which the transport started: find the offset at
    // which the two agree best around the first onset, then compare the whole song there.
    const auto fileOnset = tembrel::test::findOnset (wav.samples.getReadPointer (0), wav.samples.getNumSamples(), 0.001f);
    ASSERT_GE (fileOnset, 0);
    const auto* file0 = wav.samples.getReadPointer (0);
    const int window = (int) (0.2 * rate), search = 4800;
    int offset = 0;
    double best = 1.0e30;

    for (int o = -search; o <= search; ++o)
    {
        double d = 0.0;

        for (int i = fileOnset; i < fileOnset + window && i + o >= 0 && i + o < (int) output.size(); ++i)
            d += (file0[i] - output[(size_t) (i + o)]) * (file0[i] - output[(size_t) (i + o)]);

        if (d < best)
        {
            best = d;
            offset = o;
        }
    }

    const int length = (int) (2.5 * rate);
    ASSERT_GE (offset, 0);
    ASSERT_LE (offset + length, (int) output.size());

    // FluidSynth shapes the first of its 64-sample steps of a new voice from state that
    // depends on what it played before, so the attack of each note may differ slightly; from
    // the second step on, live and rendered output are the same.
    auto inAttack = [] (int i)
    {
        for (double noteTime : { 0.25, 1.0 })
            if (i >= (int) (noteTime * rate) && i < (int) (noteTime * rate) + 128)
                return true;

        return false;
    };

    double signal = 0.0, difference = 0.0, attackSignal = 0.0, attackDifference = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const double a = wav.samples.getSample (0, i), b = output[(size_t) (i + offset)];
        (inAttack (i) ? attackSignal : signal) += a * a;
        (inAttack (i) ? attackDifference : difference) += (a - b) * (a - b);
    }

    ASSERT_GT (signal, 0.0);
    EXPECT_LT (10.0 * std::log10 (difference / signal + 1.0e-30), -90.0);
    EXPECT_LT (10.0 * std::log10 (attackDifference / (attackSignal + signal) + 1.0e-30), -30.0);
}

namespace
{
    /** Level of the signal's component at the frequency, relative to its fundamental's. */
    double harmonicRatio (const juce::AudioBuffer<float>& b, double from, double to, double fundamental, int harmonic)
    {
        auto magnitude = [&] (double hertz)
        {
            double c = 0.0, s = 0.0;

            for (int i = (int) (from * rate); i < (int) (to * rate); ++i)
            {
                const auto w = juce::MathConstants<double>::twoPi * hertz * i / rate;
                c += b.getSample (0, i) * std::cos (w);
                s += b.getSample (0, i) * std::sin (w);
            }

            return std::sqrt (c * c + s * s);
        };

        return magnitude (fundamental * harmonic) / magnitude (fundamental);
    }
}

TEST_F (RenderTest, ControllersNinetyOneAndNinetyThreeSendAChannelToTheReverbAndTheChorus)
{
    // Each case on a MIDI track (and so a channel) of its own, far enough from the others that
    // their tails do not meet: a staccato note's tail from 0.8 s to 2 s after it, and a held
    // note measured against the same note with its send at 0.
    struct Case { int track, controller, value; double at, length; };
    const std::vector<Case> cases {
        { 0, 91, 0, 0.5, 0.1 }, { 1, 91, 127, 4.5, 0.1 },
        { 2, 93, 0, 8.0, 2.0 }, { 3, 93, 127, 11.0, 2.0 },
    };

    for (auto& c : cases)
        addMidiClip (c.at - 0.25, c.at + c.length, { { 69, c.at, c.length } }, c.track, { { c.controller, c.value } });

    const auto file = folder.getChildFile ("sends.wav");
    ASSERT_TRUE (facade->renderSong (file));
    const auto wav = readWav (file);
    const auto& s = wav.samples;

    const auto dryTail = levelAround (s, 0.5 + 0.8, 0.5 + 2.0), wetTail = levelAround (s, 4.5 + 0.8, 4.5 + 2.0);
    EXPECT_GT (wetTail, 4.0 * dryTail);
    EXPECT_GT (wetTail, 1.0e-5);

    // Both held notes start on a step, so without the chorus they would be the same samples.
    const int heldStart = (int) (8.25 * rate), shift = (int) (3.0 * rate), length = (int) (1.5 * rate);
    double plain = 0.0, change = 0.0;

    for (int i = heldStart; i < heldStart + length; ++i)
    {
        const double a = s.getSample (0, i), b = s.getSample (0, i + shift);
        plain += a * a;
        change += (b - a) * (b - a);
    }

    EXPECT_GT (std::sqrt (change / plain), 0.05);
}

TEST_F (RenderTest, SongTrackSettingsSentWhileTheSongIsStoppedHoldInTheBounceAndAtTheNextStart)
{
    // One note per MIDI track, each in a second of its own; every setting goes to its track's
    // channel while nothing plays the song.
    struct Case
    {
        int track;
        std::string settings;
        std::function<void (const juce::AudioBuffer<float>&, double from, double to)> check;
    };

    const std::vector<Case> cases {
        { 0, "{}", [] (auto& s, double from, double to)
          {
              EXPECT_GT (levelAround (s, from, to), 0.05);
              EXPECT_LT (harmonicRatio (s, from, to, 440.0, 3), 0.01);
          } },
        { 1, R"({"volume":0})", [] (auto& s, double from, double to) { EXPECT_LT (levelAround (s, from, to), 1.0e-5); } },
        { 2, R"({"pan":-1})", [] (auto& s, double from, double to)
          {
              EXPECT_GT (levelAround (s, from, to), 0.05);
              EXPECT_LT (tembrel::test::rmsLevel (s, 1, (int) (from * rate), (int) ((to - from) * rate)), 1.0e-5);
          } },
        { 3, R"({"program":1})", [] (auto& s, double from, double to)
          {
              EXPECT_NEAR (harmonicRatio (s, from, to, 440.0, 3), 0.4 / 0.6, 0.05);
          } },
        { 4, R"({"a":466.16})", [] (auto& s, double from, double to)
          {
              EXPECT_NEAR (tembrel::test::centsBetween (466.16, tembrel::test::estimatePitch (s, 0, (int) (from * rate), (int) ((to - from) * rate), rate)), 0.0, 1.0);
          } },
    };

    for (auto& c : cases)
    {
        addMidiClip (c.track, c.track + 1.0, { { 69, c.track + 0.1, 0.8 } }, c.track);
        ASSERT_TRUE (update ((TrackId) c.track, c.settings).wasOk()) << c.settings;
    }

    const auto file = folder.getChildFile ("settings.wav");
    ASSERT_TRUE (facade->renderSong (file));
    const auto wav = readWav (file);
    ASSERT_EQ (wav.samples.getNumChannels(), 2);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.settings);
        c.check (wav.samples, c.track + 0.2, c.track + 0.8);
    }

    // Long after they were sent (the live MIDI that carried them has been dropped), they hold
    // when the song starts.
    pump (1200);
    facade->songPlay ({ 0.0, TimeUnit::seconds }, { 3.0, TimeUnit::seconds }, false);
    pump();
    output.clear();
    run ((int) (2.5 * rate));
    juce::AudioBuffer<float> live (1, (int) output.size());
    live.copyFrom (0, 0, output.data(), (int) output.size());
    const auto onset = tembrel::test::findOnset (output.data(), (int) output.size(), 0.01f) / rate;
    ASSERT_GT (onset, 0.0);
    EXPECT_GT (levelAround (live, onset + 0.1, onset + 0.7), 0.05);          // track 0
    EXPECT_LT (levelAround (live, onset + 1.1, onset + 1.7), 1.0e-5);        // track 1, volume 0
}

TEST_F (RenderTest, TwoBouncesOfOneSongAreTheSameToTheBitAndEachNoteStartsOnTheStepNearestToIt)
{
    // Notes just past a step of the synthesiser (64 samples; the file starts on one), on a track
    // without effect sends; and then a phrase with both sends up and a volume change.
    const std::vector<int> offsets { 0, 10, 20, 40, 50, 64 + 20 };

    for (size_t i = 0; i < offsets.size(); ++i)
    {
        const double at = 0.5 * (double) (i + 1) + offsets[i] / rate;
        addMidiClip (at - 0.1, at + 0.3, { { 69, at, 0.2 } }, 0);
    }

    addMidiClip (4.0, 8.0, { { 60, 4.3, 1.0 }, { 67, 5.2, 2.0 }, { 72, 6.5, 0.5 } }, 1, { { 91, 127 }, { 93, 127 }, { 7, 90 } });

    const auto first = folder.getChildFile ("first.wav"), second = folder.getChildFile ("second.wav");
    ASSERT_TRUE (facade->renderSong (first));

    // Playing in between changes what the live synthesisers hold.
    facade->songPlay ({ 4.5, TimeUnit::seconds }, { 6.0, TimeUnit::seconds }, false);
    pump();
    run ((int) (0.77 * rate));
    facade->stopPlayback (false);
    pump();

    ASSERT_TRUE (facade->renderSong (second));
    const auto a = readWav (first), b = readWav (second);
    ASSERT_EQ (a.samples.getNumSamples(), b.samples.getNumSamples());
    ASSERT_EQ (a.samples.getNumChannels(), b.samples.getNumChannels());
    ASSERT_GT (levelAround (a.samples, 4.3, 5.3), 0.01);

    for (int ch = 0; ch < a.samples.getNumChannels(); ++ch)
        EXPECT_EQ (std::memcmp (a.samples.getReadPointer (ch), b.samples.getReadPointer (ch),
                                sizeof (float) * (size_t) a.samples.getNumSamples()), 0) << ch;

    // Each note sounds from the step nearest to it on: its first loud sample lies within that
    // step, early in it (the sine rises from 0, and a voice's first step ramps its level).
    for (size_t i = 0; i < offsets.size(); ++i)
    {
        const auto noteSample = (int) (0.5 * (double) (i + 1) * rate) + offsets[i];
        const auto nearestStep = (noteSample + 32) / 64 * 64;
        const auto from = noteSample - 100;
        const auto onset = from + tembrel::test::findOnset (a.samples.getReadPointer (0, from), (int) (0.2 * rate), 0.01f);
        EXPECT_GE (onset, nearestStep) << offsets[i];
        EXPECT_LT (onset, nearestStep + 24) << offsets[i];
    }
}

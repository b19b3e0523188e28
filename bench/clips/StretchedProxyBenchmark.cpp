// Measures, side by side in one run, with an audio device open and called at its pace:
// - the time-stretched proxy of a five-minute stereo clip made by the engine, from the clip's
//   playback graph being built (which starts the proxy) to the proxy being there;
// - Rubber Band's own command-line tool (Debian's rubberband-cli) stretching the same file alone
//   with the same engine and settings (R3, offline, channels together).
// Two clips: transposed an octave up, and a 120 bpm loop following a 90 bpm song (4/3 as long).
// The sides are taken in turn; prints the medians and their ratio (goal: at most 1.2).
// Run: build/bin/stretched_proxy_bench [--runs N] [--seconds S]

#include "SideBySide.h"

#include "daw/daw.h"
#include "daw/devices/DeviceManager.h"
#include "daw/model/ClipStretching.h"
#include "daw/engine/AudioFileCache.h"
#include "support/TestAudioDeviceType.h"

#include <chrono>
#include <cstdio>

using namespace tembrel::bench;

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    const juce::File commandLineTool ("/usr/bin/rubberband");

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    /** A stereo 16-bit WAV of music-like material: a chord on each side, moving every two seconds,
        over a little noise. */
    void writeSource (const juce::File& file, double seconds)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 2, 16, {}, 0));
        juce::AudioBuffer<float> piece (2, 48000);
        juce::Random random (1);
        const double roots[] = { 220.0, 246.9, 261.6, 293.7, 329.6 };

        for (int second = 0; second < (int) seconds; ++second)
        {
            const auto root = roots[(second / 2) % 5];

            for (int i = 0; i < piece.getNumSamples(); ++i)
            {
                const auto t = second + i / rate;

                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto r = root * (ch == 0 ? 1.0 : 1.5);
                    const auto tone = std::sin (juce::MathConstants<double>::twoPi * r * t)
                                    + 0.5 * std::sin (juce::MathConstants<double>::twoPi * r * 1.25 * t)
                                    + 0.3 * std::sin (juce::MathConstants<double>::twoPi * r * 2.0 * t);
                    piece.setSample (ch, i, (float) (0.2 * tone + 0.02 * (random.nextFloat() * 2.0f - 1.0f)));
                }
            }

            writer->writeFromAudioSampleBuffer (piece, 0, piece.getNumSamples());
        }
    }

    /** Calls the test device's callback at its pace (a block every 10.7 ms) while it lives. */
    class DevicePacer : private juce::Thread
    {
    public:
        explicit DevicePacer (daw::TestAudioIODevice& d) : juce::Thread ("device pacer"), device (d)
        {
            startThread (juce::Thread::Priority::highest);
        }

        ~DevicePacer() override    { stopThread (2000); }

    private:
        daw::TestAudioIODevice& device;

        void run() override
        {
            const auto blockMs = 1000.0 * blockSize / rate;
            auto next = juce::Time::getMillisecondCounterHiRes();

            while (! threadShouldExit())
            {
                device.processBlock();
                next += blockMs;
                const auto wait = next - juce::Time::getMillisecondCounterHiRes();

                if (wait > 0)
                    juce::Thread::sleep ((int) wait);
            }
        }
    };

    struct Case
    {
        const char* name;
        double songBpm;
        juce::String attributes, children;
        double lengthFactor;              // the clip's length over the source's
        juce::StringArray toolOptions;    // the same stretch, as the tool is told it
    };
}

int main (int argc, char** argv)
{
    int runs = 3;
    double seconds = 300.0;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (juce::String (argv[i]) == "--runs")
            runs = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());
        else if (juce::String (argv[i]) == "--seconds")
            seconds = juce::jmax (10.0, juce::String (argv[i + 1]).getDoubleValue());
    }

    if (! commandLineTool.existsAsFile())
    {
        std::printf ("%s is missing (Debian's rubberband-cli; script/setup installs it)\n",
                     commandLineTool.getFullPathName().toRawUTF8());
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("stretch_bench", {}, false);
    folder.createDirectory();
    const auto source = folder.getChildFile ("source.wav");
    writeSource (source, seconds);

    daw::Engine engine ("StretchBench");
    auto& manager = engine.getDeviceManager().deviceManager;
    manager.addAudioDeviceType (std::make_unique<daw::TestAudioIODeviceType>());
    manager.setCurrentAudioDeviceType ("Test", true);
    auto setup = manager.getAudioDeviceSetup();
    setup.sampleRate = rate;
    setup.bufferSize = blockSize;
    setup.inputDeviceName = setup.outputDeviceName = "Test Device";
    manager.setAudioDeviceSetup (setup, true);
    auto* device = dynamic_cast<daw::TestAudioIODevice*> (manager.getCurrentAudioDevice());

    if (device == nullptr)
    {
        std::printf ("the test device did not open\n");
        return 1;
    }

    const auto id = daw::ProjectItemID::createNewID (0);
    daw::Edit::Options options { engine, daw::loadEditFromFile (engine, {}, id), id };
    options.editFileRetriever = [file = folder.getChildFile ("song")] { return file; };
    auto edit = std::make_unique<daw::Edit> (options);
    auto& track = *daw::getAudioTracks (*edit)[0];
    edit->getTransport().ensureContextAllocated();
    DevicePacer pacer (*device);

    const Case cases[] {
        { "transposed an octave up", 120.0, "transpose='12'", {}, 1.0, { "-3", "--centre-focus", "-q", "-p", "12" } },
        { "120 bpm loop in a 90 bpm song", 90.0, "autoTempo='1'", "<LOOPINFO bpm='120'/>", 4.0 / 3.0,
          { "-3", "--centre-focus", "-q", "-t", juce::String (4.0 / 3.0, 10) } },
    };

    std::printf ("Time-stretched proxy of a %.0f s stereo clip at %.0f Hz against the Rubber Band tool alone (%d runs, medians)\n",
                 seconds, rate, runs);

    int runNumber = 0;

    for (auto& c : cases)
    {
        auto tempo = juce::ValueTree::fromXml ("<TEMPOSEQUENCE><TEMPO startBeat='0' bpm='" + juce::String (c.songBpm)
                                               + "' curve='1'/></TEMPOSEQUENCE>");
        edit->tempoSequence.setState (tempo, false);

        auto tool = [&]
        {
            const auto out = folder.getChildFile ("tool.wav");
            juce::StringArray command { commandLineTool.getFullPathName() };
            command.addArray (c.toolOptions);
            command.add (source.getFullPathName());
            command.add (out.getFullPathName());

            const auto start = Clock::now();
            juce::ChildProcess child;
            const bool ran = child.start (command, 0) && child.waitForProcessToFinish (3600 * 1000) && child.getExitCode() == 0;
            const auto taken = secondsSince (start);
            out.deleteFile();

            if (! ran)
                std::printf ("  the tool failed\n");

            return taken;
        };

        auto proxy = [&]
        {
            // A file of its own each time, so that a new proxy is made.
            const auto copy = folder.getChildFile ("clip" + juce::String (++runNumber) + ".wav");
            source.copyFileTo (copy);

            auto state = juce::ValueTree::fromXml ("<AUDIOCLIP source='" + copy.getFullPathName() + "' " + c.attributes + ">"
                                                   + c.children + "</AUDIOCLIP>");
            auto clip = track.insertClipWithState (state, "clip", daw::TrackItem::Type::wave,
                                                   { daw::TimeRange::between (0.0, seconds * c.lengthFactor), 0.0 }, true, false);
            auto* wave = dynamic_cast<daw::AudioClipBase*> (clip.get());
            auto& cache = engine.getAudioFileCache();
            const auto proxyFile = cache.getProxyFile (*daw::makeStretchRecipe (*wave, *cache.getPlayable (copy), rate));

            const auto start = Clock::now();
            edit->getCurrentPlaybackContext()->allocateRenderer (true);

            for (int waited = 0; ! proxyFile.existsAsFile() && waited < 3600 * 200; ++waited)
                juce::Thread::sleep (5);

            const auto taken = secondsSince (start);
            clip->removeFromParentTrack();
            edit->getCurrentPlaybackContext()->allocateRenderer (true);
            proxyFile.deleteFile();
            copy.deleteFile();
            return taken;
        };

        const auto [toolSeconds, proxySeconds] = mediansTakenInTurn (runs, tool, proxy);
        std::printf ("  %-32s tool %7.2f s   engine %7.2f s   ratio %.3f (goal <= 1.2)\n",
                     c.name, toolSeconds, proxySeconds, proxySeconds / toolSeconds);
    }

    edit.reset();
    folder.deleteRecursively();
    return 0;
}

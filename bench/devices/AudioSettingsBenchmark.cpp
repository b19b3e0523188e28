// Buffer-size switch: the engine's "setAudioSettings" request (parsed, dispatched and applied on the
// message thread) against a bare juce::AudioDeviceManager::setAudioDeviceSetup, both on ALSA's
// null device, each timed from the call to the first audio callback at the new size.

#include "Percentile.h"
#include "SideBySide.h"

#include "engine/Tembrel.h"
#include "protocol/ReplyJson.h"
#include "server/CommandDispatcher.h"
#include "server/request/RequestFrame.h"

#include "daw/devices/DeviceManager.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
    using Clock = std::chrono::steady_clock;
    // Matches the description given to the null PCM in the .asoundrc that
    // usePrivateHomeWithNullDevice writes; both sides ask for input and output by this name.
    const juce::String nullDevice ("Tembrel Null");

    /** Notes the time of the first block of the wanted size after arm(). */
    struct FirstBlockAtSize
    {
        // -1 is the unarmed value: no block has that many samples, so block() records nothing
        // until arm() stores a real size.
        std::atomic<int> wantedSize { -1 };
        // Clock ticks of the first matching block, or 0 while none has been seen; atomic because
        // block() runs on the audio thread while waitFrom() polls from the main thread.
        std::atomic<Clock::rep> seenAt { 0 };

        // Clears the old time before setting the size, so a stamp left from the previous switch
        // cannot count, and a matching block that arrives just after the size is stored is not
        // wiped.
        void arm (int size)         { seenAt.store (0); wantedSize.store (size); }

        // Called once per audio callback; after arm(256), blocks of 512 are ignored and only the
        // first 256-sample block stamps the time.
        void block (int numSamples)
        {
            if (numSamples == wantedSize.load() && seenAt.load() == 0)
                seenAt.store (Clock::now().time_since_epoch().count());
        }

        /** Milliseconds from start to the block, waiting for it (at most 5 s). */
        double waitFrom (Clock::time_point start)
        {
            // Five seconds bounds the wait, so a device that never reaches the size gives -1
            // instead of hanging the benchmark.
            const auto deadline = Clock::now() + std::chrono::seconds (5);

            // Yields in a loop rather than sleeping; the time comes from the audio thread's own
            // stamp, so this polling delay does not enter the result.
            while (seenAt.load() == 0 && Clock::now() < deadline)
                std::this_thread::yield();

            // Disarms before reading, so no later block can stamp a time once the wait has ended.
            wantedSize.store (-1);
            const auto seen = seenAt.load();

            // -1 marks a timeout; main treats a negative median as a failed run.
            if (seen == 0)
                return -1.0;

            // Rebuilds a time_point from the stored tick count, which is valid because both stamps
            // come from the same steady clock.
            return std::chrono::duration<double, std::milli> (Clock::time_point (Clock::duration (seen)) - start).count();
        }
    };

    // Baseline client: clears every non-null output channel, as a plain silent callback would,
    // then reports the block size to the probe.
    struct BareCallback : public juce::AudioIODeviceCallback
    {
        FirstBlockAtSize& probe;
        explicit BareCallback (FirstBlockAtSize& p) : probe (p) {}

        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            for (int i = 0; i < numOutputs; ++i)
                if (outputs[i] != nullptr)
                    juce::FloatVectorOperations::clear (outputs[i], numSamples);

            probe.block (numSamples);
        }

        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
    };

    // Sits behind the engine's device manager, so its blocks arrive only through the engine's
    // callback path; it does no audio work, so only the switch itself is compared.
    struct EngineClient : public daw::AudioCallbackClient
    {
        FirstBlockAtSize& probe;
        explicit EngineClient (FirstBlockAtSize& p) : probe (p) {}

        void prepareToPlay (double, int) override {}
        void processBlock (const float* const*, int, float* const*, int, int numSamples) noexcept override { probe.block (numSamples); }
        void released() override {}
    };

    // Both sides use identical settings, the null device at 48 kHz, and differ only in the buffer
    // size: 512 for the untimed open, 256 for the timed switch.
    juce::AudioDeviceManager::AudioDeviceSetup nullSetup (int bufferSize)
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = nullDevice;
        setup.outputDeviceName = nullDevice;
        setup.sampleRate = 48000.0;
        setup.bufferSize = bufferSize;
        return setup;
    }

    // Runs the message loop on this thread for the given milliseconds, letting work posted to the
    // message thread by device changes finish.
    void pump (int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    // Points HOME and TMPDIR at a new temporary folder and writes an .asoundrc there defining a
    // null PCM, so ALSA can offer the device and files written under HOME stay in that folder.
    void usePrivateHomeWithNullDevice()
    {
        // mkdtemp rewrites the trailing X's in place, so this must be a writable array rather than
        // a pointer to a literal.
        char folder[] = "/tmp/tembrel-settings-bench-XXXXXX";

        if (mkdtemp (folder) == nullptr)
            return;

        setenv ("HOME", folder, 1);
        setenv ("TMPDIR", folder, 1);
        juce::File (folder).getChildFile (".asoundrc")
            .replaceWithText ("pcm.tembrelnull {\n  type null\n  hint { show on description \"Tembrel Null\" }\n}\n");
    }
}

int main (int argc, char** argv)
{
    // At least two switches per side; with no argument, 20.
    const int switches = argc > 1 ? std::max (2, std::atoi (argv[1])) : 20;
    usePrivateHomeWithNullDevice();
    // Read after the override, so this is the temporary folder that is removed at the end.
    const auto home = juce::File (std::getenv ("HOME"));

    int status = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        FirstBlockAtSize baselineProbe, engineProbe;

        // Baseline: a bare device manager with one callback.
        juce::AudioDeviceManager bare;
        BareCallback bareCallback (baselineProbe);
        bare.addAudioCallback (&bareCallback);
        bare.initialiseWithDefaultDevices (0, 2);
        // The defaults open first with no inputs and two outputs; only then is the type switched
        // to ALSA.
        bare.setCurrentAudioDeviceType ("ALSA", true);

        // Measured: the whole engine, its device on the same null device.
        Tembrel engine;
        auto& engineDevices = engine.getAudioDeviceManager();
        EngineClient engineClient (engineProbe);
        engine.getEngine().getDeviceManager().addAudioCallbackClient (&engineClient);

        if (engine.setAudioHost ("ALSA").failed()
            || engine.setDevices (&nullDevice, &nullDevice, nullptr, nullptr, false) != okReply())
        {
            std::fprintf (stderr, "The engine cannot open the ALSA null device\n");
            return 1;
        }

        // Gives the engine's device 200 ms to start, then closes it, so only one null device runs
        // at a time.
        pump (200);
        engineDevices.closeAudioDevice();

        // Each side opens its device at 512 untimed, switches to 256 (timed), then closes, so only
        // one null device spins at a time.
        auto baseline = [&]
        {
            // An untimed open at 512, so every timed switch starts from the same size.
            if (auto error = bare.setAudioDeviceSetup (nullSetup (512), true); error.isNotEmpty())
                std::fprintf (stderr, "baseline device: %s\n", error.toRawUTF8());

            pump (20);
            // Armed before the clock starts, so a block arriving during the call is still caught.
            baselineProbe.arm (256);
            const auto start = Clock::now();
            bare.setAudioDeviceSetup (nullSetup (256), true);
            const auto ms = baselineProbe.waitFrom (start);

            // On a timeout, prints the device's name, play state and buffer size to show where it
            // stopped.
            if (ms < 0)
                if (auto* d = bare.getCurrentAudioDevice())
                    std::fprintf (stderr, "baseline: %s playing %d size %d\n", d->getName().toRawUTF8(), (int) d->isPlaying(), d->getCurrentBufferSizeSamples());
            bare.closeAudioDevice();
            pump (20);
            return ms;
        };

        auto measured = [&]
        {
            engineDevices.setAudioDeviceSetup (nullSetup (512), true);
            pump (20);
            engineProbe.arm (256);
            const auto start = Clock::now();
            // The timed span covers parsing, dispatch and applying the setting, then waits for the
            // first 256-sample block inside the engine.
            const auto reply = handleRequestText (R"({"cmd":"setAudioSettings","bufferSize":256})",
                                                  [&engine] (const RequestValue& request, const RequestValue& cmd)
                                                  { return dispatchCommand (engine, request, cmd); });
            const auto ms = engineProbe.waitFrom (start);

            if (reply != R"({"result": "ok"})")
                std::fprintf (stderr, "unexpected reply %s\n", reply.c_str());

            engineDevices.closeAudioDevice();
            pump (20);
            return ms;
        };

        // Closes the device that initialiseWithDefaultDevices opened, so the first timed run
        // starts with no device spinning.
        bare.closeAudioDevice();
        const auto [baselineMs, measuredMs] = tembrel::bench::mediansTakenInTurn (switches, baseline, measured);

        std::printf ("buffer size 512 -> 256 on ALSA null device, %d switches per side (median)\n", switches);
        std::printf ("  baseline  AudioDeviceManager::setAudioDeviceSetup  %8.3f ms\n", baselineMs);
        std::printf ("  measured  \"setAudioSettings\" request              %8.3f ms\n", measuredMs);
        // Prints 0 instead of dividing when the baseline timed out.
        std::printf ("  ratio     %.2f (goal <= 1.5)\n", baselineMs > 0 ? measuredMs / baselineMs : 0.0);
        // Either negative median means the switch was not seen in time, and the run exits with 1.
        status = (baselineMs < 0 || measuredMs < 0) ? 1 : 0;

        // Both clients are unregistered while their probes and the engine still exist.
        engine.getEngine().getDeviceManager().removeAudioCallbackClient (&engineClient);
        bare.removeAudioCallback (&bareCallback);
    }

    // Removes the temporary home together with its .asoundrc.
    home.deleteRecursively();
    return status;
}

// Scanning plugins, with the LV2 plugins from Debian that script/setup unpacks for the tests.
//
// 1. Scan time: the engine's scan (a child process per plugin, each plugin loaded and run once)
//    against the baseline of listing the same folder with lv2ls (package lilv-utils) plus loading
//    each plugin once in this process; taken in turn, per plugin, median of the runs.
// 2. The message thread during a scan: a thread posts a call to the message thread every 5 ms and
//    times until it runs, while the plugin list dialog scans the folder (from the press of Scan in
//    its folder chooser: the folder's bundles looked through, then each plugin looked at) and while
//    nothing does, for as long; p50 and p99 of each, and the ratio of the p99s (goal: at most 2).
//
// Runs as a user runs the engine: the engine's audio device is open throughout, on a private JACK
// dummy server, and the dialog's windows are on a private X server (both started here). Needs a
// private /dev/shm for JACK: unshare -n -m sh -c 'mount -t tmpfs tmpfs /dev/shm && ...'.
//
//   plugin_scan_bench [--runs N] [--folder LV2-FOLDER]

#include "Percentile.h"
#include "PrivateServers.h"
#include "SideBySide.h"

#include "app/views/PluginListDialog.h"
#include "daw/engine/OutOfProcessPluginScanner.h"
#include "daw/engine/PluginFormats.h"
#include "support/MessageLoopWait.h"
#include "support/TopLevelWindowSearch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

using namespace tembrel::bench;

namespace
{
    using Clock = std::chrono::steady_clock;

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    juce::AudioPluginFormat* findLv2 (juce::AudioPluginFormatManager& formats)
    {
        for (auto* f : formats.getFormats())
            if (f->getName() == "LV2")
                return f;

        return nullptr;
    }

    /** The engine's scan of the folder: milliseconds, and how many plugins it looked at. */
    std::pair<double, int> scanOutOfProcess (const juce::File& folder)
    {
        juce::AudioPluginFormatManager formats;
        daw::addPluginFormats (formats);
        juce::KnownPluginList list;
        list.setCustomScanner (std::make_unique<daw::OutOfProcessPluginScanner>());

        const auto start = Clock::now();
        juce::PluginDirectoryScanner scanner (list, *findLv2 (formats), juce::FileSearchPath (folder.getFullPathName()), true, {}, false);
        juce::String name;
        int files = 0;

        while (scanner.scanNextFile (false, name))
            ++files;

        return { millisecondsSince (start), files + 1 };
    }

    /** The baseline: lv2ls lists the folder, then each plugin is loaded once here. */
    double listAndLoadInProcess (const juce::File& folder)
    {
        const auto start = Clock::now();

        ::setenv ("LV2_PATH", folder.getFullPathName().toRawUTF8(), 1);
        juce::ChildProcess lv2ls;

        if (! lv2ls.start ("lv2ls"))
        {
            std::fprintf (stderr, "lv2ls could not be started (package lilv-utils)\n");
            std::exit (1);
        }

        const auto uris = juce::StringArray::fromLines (lv2ls.readAllProcessOutput().trim());

        juce::AudioPluginFormatManager formats;
        daw::addPluginFormats (formats);
        auto* lv2 = findLv2 (formats);
        lv2->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true);

        for (auto& uri : uris)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            lv2->findAllTypesForFile (found, uri);
            juce::String error;

            for (auto* d : found)
                formats.createPluginInstance (*d, 44100.0, 512, error).reset();
        }

        return millisecondsSince (start);
    }

    //==============================================================================
    /** Posts a call to the message thread every 5 ms and keeps how long each took to run. */
    class MessageThreadProbe : private juce::Thread
    {
    public:
        MessageThreadProbe() : juce::Thread ("message thread probe") { startThread(); }
        ~MessageThreadProbe() override { stopThread (2000); }

        std::vector<double> takeWaits()
        {
            const std::lock_guard<std::mutex> sl (lock);
            return std::exchange (waits, {});
        }

    private:
        void run() override
        {
            while (! threadShouldExit())
            {
                const auto posted = Clock::now();
                juce::MessageManager::callAsync ([this, posted]
                {
                    const std::lock_guard<std::mutex> sl (lock);
                    waits.push_back (millisecondsSince (posted));
                });
                wait (5);
            }
        }

        std::mutex lock;
        std::vector<double> waits;
    };

    constexpr int scanTimeLimitMs = 600000;

    /** The waits of the message thread while the dialog scans the folder, as a user scans it (the
        folder chosen, its bundles looked through, then each plugin looked at), from the press of
        Scan to the scan's end; the scan's length. */
    std::pair<std::vector<double>, double> waitsDuringADialogScan (daw::Engine& engine, const juce::File& folder, MessageThreadProbe& probe)
    {
        auto* lv2 = findLv2 (engine.getPluginManager().pluginFormatManager);

        {
            PluginListSettingsHolder settings (engine);
            juce::PluginListComponent::setLastSearchPath (*settings.settings, *lv2, juce::FileSearchPath (folder.getFullPathName()));
            settings.settings->saveIfNeeded();
        }

        engine.getPluginManager().knownPluginList.clear();
        engine.getPluginManager().knownPluginList.clearBlacklistedFiles();
        PluginListDialogContent dialog (engine);
        dialog.scanFolders (*lv2);
        runMessageLoopUntil ([] { return findShownWindow<juce::AlertWindow> ("Select folders to scan...") != nullptr; });

        // The calls posted while the dialog and the chooser were made run before the scan starts.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        probe.takeWaits();
        const auto start = Clock::now();

        if (auto* chooser = findShownWindow<juce::AlertWindow> ("Select folders to scan..."))
            chooser->exitModalState (1);

        runMessageLoopUntil ([&dialog] { return dialog.isScanning(); }, scanTimeLimitMs);
        runMessageLoopUntil ([&dialog] { return ! dialog.isScanning(); }, scanTimeLimitMs);

        return { probe.takeWaits(), millisecondsSince (start) };
    }

    std::vector<double> waitsWhileIdle (double milliseconds, MessageThreadProbe& probe)
    {
        probe.takeWaits();
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) milliseconds);
        return probe.takeWaits();
    }

    /** Without a window manager some of JUCE's window properties are refused; Xlib's default
        handler would end the process. */
    void ignoreXErrors()
    {
        using Handler = int (*) (void*, void*);
        using SetErrorHandler = Handler (*) (Handler);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
    }

    void append (std::vector<double>& to, const std::vector<double>& from)   { to.insert (to.end(), from.begin(), from.end()); }}

/** Both measurements, with the engine's device open; the exit code. */
static int measure (daw::Engine&, const juce::File& folder, int runs);

int main (int argc, char** argv)
{
    int runs = 3;
    juce::File folder ("/opt/tembrel-test-plugins/usr/lib/lv2");

    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (juce::String (argv[i]) == "--runs")
            runs = juce::jmax (1, juce::String (argv[i + 1]).getIntValue());
        else if (juce::String (argv[i]) == "--folder")
            folder = juce::File (juce::String::fromUTF8 (argv[i + 1]));
    }

    if (! folder.isDirectory())
    {
        std::fprintf (stderr, "No test plugins in %s (script/setup unpacks them)\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    auto xvfb = startXvfb();
    auto jackd = startJack ("plugin-scan");
    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        ignoreXErrors();
        daw::Engine engine ("PluginScanBenchmark");

        if (const auto error = engine.getDeviceManager().deviceManager.openDefaultDevices (4, 2); error.isNotEmpty())
        {
            std::fprintf (stderr, "The audio device could not be opened: %s\n", error.toRawUTF8());
            result = 1;
        }
        else
        {
            result = measure (engine, folder, runs);
        }
    }

    terminate (jackd);
    terminate (xvfb);
    return result;
}

static int measure (daw::Engine& engine, const juce::File& folder, int runs)
{
    auto* device = engine.getDeviceManager().deviceManager.getCurrentAudioDevice();
    std::printf ("Audio device open: %s, %.0f Hz, %d frames\n", device->getName().toRawUTF8(),
                 device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());

    // 1. Scan time.
    int numPlugins = 0;
    const auto scans = figuresTakenInTurn (runs,
        [&] { return listAndLoadInProcess (folder); },
        [&] { auto [ms, n] = scanOutOfProcess (folder); numPlugins = n; return ms; });

    const double baselineMs = median (scans.first), scanMs = median (scans.second);
    std::printf ("Scanning the %d test LV2 plugins in %s, median of %d\n", numPlugins, folder.getFullPathName().toRawUTF8(), runs);
    std::printf ("  lv2ls plus each plugin loaded once in-process: %8.1f ms (%6.1f ms a plugin)\n", baselineMs, baselineMs / numPlugins);
    std::printf ("  the engine's scan (a child per plugin):        %8.1f ms (%6.1f ms a plugin)\n", scanMs, scanMs / numPlugins);
    std::printf ("  ratio engine's scan / baseline: %.2f\n", scanMs / baselineMs);

    // 2. The message thread during the dialog's scan, against idle for as long.
    MessageThreadProbe probe;
    std::vector<double> idle, scanning;

    for (int run = 0; run < runs; ++run)
    {
        auto [waits, scanLengthMs] = waitsDuringADialogScan (engine, folder, probe);
        append (scanning, waits);
        append (idle, waitsWhileIdle (scanLengthMs, probe));
    }

    const double idleP99 = percentile (idle, 0.99), scanP99 = percentile (scanning, 0.99);
    std::printf ("The message thread's answer to a call posted every 5 ms, %d runs\n", runs);
    std::printf ("  idle:                      p50 %7.3f ms, p99 %7.3f ms, max %7.3f ms (%zu calls)\n",
                 median (idle), idleP99, percentile (idle, 1.0), idle.size());
    std::printf ("  while the dialog scans:    p50 %7.3f ms, p99 %7.3f ms, max %7.3f ms (%zu calls)\n",
                 median (scanning), scanP99, percentile (scanning, 1.0), scanning.size());
    std::printf ("  ratio of the p99s scanning / idle: %.2f (goal: at most 2)\n", scanP99 / idleP99);
    return 0;
}

#include "daw/render/Renderer.h"
#include "daw/render/RenderJob.h"
#include "daw/render/MidiRenderer.h"
#include "daw/model/Edit.h"
#include "daw/engine/Engine.h"
#include "daw/devices/DeviceManager.h"
#include "daw/playback/TransportControl.h"

namespace daw
{

namespace
{
    constexpr double fallbackSampleRate = 44100.0;
    constexpr int fallbackBlockSize = 512;

    void renderHeldEdit (const juce::String& taskDescription, const juce::File& file, Edit& edit, TimeRange range,
                         const juce::BigInteger& tracksToDo, const RenderGraphOptions& options, bool useThread)
    {
        if (file.hasFileExtension (".mid"))
        {
            renderMidiFile (file, edit, range, tracksToDo);
            return;
        }

        auto graph = buildRenderGraph (edit, options);

        if (graph->getNumTrackNodes() == 0)
        {
            edit.engine.getUIBehaviour().showWarningMessage ("Didn't find any audio to render");
            return;
        }

        graph->prepare();
        RenderJob job (taskDescription, std::move (graph), file, range, edit.engine.getUnfinishedRenderFolder());

        if (useThread)
        {
            edit.engine.getUIBehaviour().runTaskWithProgressBar (job);
        }
        else
        {
            while (job.runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
            {
            }
        }
    }
}

bool Renderer::renderToFile (const juce::String& taskDescription, const juce::File& file, Edit& edit,
                             TimeRange range, const juce::BigInteger& tracksToDo, bool usePlugins,
                             const juce::Array<Clip*>&, bool useThread)
{
    // One render of an edit at a time: a second would play the same plugins on another thread.
    if (tracksToDo.isZero() || file == juce::File() || range.isEmpty() || edit.getTransport().isHeldForRender())
        return file.existsAsFile();

    auto& devices = edit.engine.getDeviceManager();
    RenderGraphOptions options;
    options.sampleRate = devices.getSampleRate() > 0 ? devices.getSampleRate() : fallbackSampleRate;
    options.blockSize = devices.getBlockSize() > 0 ? devices.getBlockSize() : fallbackBlockSize;
    options.tracksToDo = tracksToDo;
    options.usePlugins = usePlugins;
    options.readLiveMidi = false;
    // Two threads: independent tracks are rendered side by side, but more would take cores from
    // the live edits' audio, which goes on during a render.
    options.numRenderThreads = juce::jmin (2, juce::SystemStats::getNumCpus());

    // The render plays the edit's own plugins on a thread of its own, so the edit's live graph
    // must not play them meanwhile: its transport is held (no playback context, none made again)
    // until the render has ended. The other edits stop too, so that nothing else competes with
    // the render; they may be started again while it runs.
    for (auto* e : edit.engine.getEdits())
        e->getTransport().stop (TransportControl::keepRecordingsClearDevices);

    {
        const TransportControl::ScopedRenderHold hold (edit.getTransport());
        renderHeldEdit (taskDescription, file, edit, range, tracksToDo, options, useThread);
    }

    edit.getTransport().ensureContextAllocated();
    return file.existsAsFile();
}

} // namespace daw

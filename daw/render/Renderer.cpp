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
}

bool Renderer::renderToFile (const juce::String& taskDescription, const juce::File& file, Edit& edit,
                             TimeRange range, const juce::BigInteger& tracksToDo, bool usePlugins,
                             const juce::Array<Clip*>&, bool useThread)
{
    if (tracksToDo.isZero() || file == juce::File() || range.isEmpty())
        return file.existsAsFile();

    auto& devices = edit.engine.getDeviceManager();
    RenderGraphOptions options;
    options.sampleRate = devices.getSampleRate() > 0 ? devices.getSampleRate() : fallbackSampleRate;
    options.blockSize = devices.getBlockSize() > 0 ? devices.getBlockSize() : fallbackBlockSize;
    options.tracksToDo = tracksToDo;
    options.usePlugins = usePlugins;
    options.readLiveMidi = false;

    // Nothing plays while a render runs, and the edit's own live graph lets go of its plugins so
    // that the render initialises them afresh at its own rate. (A plugin that another graph still
    // held at other settings would not be re-initialised under it: the render would pass it by.)
    for (auto* e : edit.engine.getEdits())
        e->getTransport().stop (TransportControl::keepRecordingsClearDevices);

    edit.getTransport().freePlaybackContext();

    if (file.hasFileExtension (".mid"))
    {
        renderMidiFile (file, edit, range, tracksToDo);
    }
    else
    {
        auto graph = buildRenderGraph (edit, options);

        if (graph->getNumTrackNodes() == 0)
        {
            edit.engine.getUIBehaviour().showWarningMessage ("Didn't find any audio to render");
        }
        else
        {
            graph->prepare();
            RenderJob job (taskDescription, std::move (graph), file, range);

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

    edit.getTransport().ensureContextAllocated();
    return file.existsAsFile();
}

} // namespace daw

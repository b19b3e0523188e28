#include "daw/playback/WaveInputDeviceInstance.h"
#include "daw/playback/EditPlaybackContext.h"
#include "daw/devices/DeviceManager.h"
#include "daw/devices/WaveInputDevice.h"
#include "daw/engine/Engine.h"
#include "daw/model/AudioTrack.h"
#include "daw/model/Edit.h"
#include "daw/model/WaveAudioClip.h"
#include "daw/recording/PunchWindow.h"
#include "daw/recording/RecordingFileWriter.h"
#include "daw/recording/RecordingNames.h"

namespace daw
{

namespace
{
    constexpr double noRecordEnd = 172800.0;
    constexpr double shortestTake = 0.01;
}

WaveInputDeviceInstance::WaveInputDeviceInstance (WaveInputDevice& d, EditPlaybackContext& c)
    : InputDeviceInstance (d, c)
{
    updateInputIndex();
}

WaveInputDeviceInstance::~WaveInputDeviceInstance()
{
    // The transport finishes its recordings before the context goes; one still running here
    // (an input removed while recording) is closed as a complete file and left where it is.
    if (writer != nullptr)
    {
        activeWriter.store (nullptr);
        context.waitForBlockToEnd();

        if (writer->finish() <= 0)
            deleteTake();

        writer.reset();
    }
}

WaveInputDevice& WaveInputDeviceInstance::getWaveInput() const
{
    return static_cast<WaveInputDevice&> (owner);
}

void WaveInputDeviceInstance::updateInputIndex()
{
    int index = -1;

    if (auto* device = edit.engine.getDeviceManager().deviceManager.getCurrentAudioDevice())
    {
        const auto active = device->getActiveInputChannels();
        const int channel = getWaveInput().getChannelIndex();

        if (active[channel])
        {
            index = 0;

            for (int i = 0; i < channel; ++i)
                index += active[i] ? 1 : 0;
        }
    }

    inputIndex.store (index);

    bool armedTarget = false;

    for (auto& d : getDestinations())
        armedTarget = armedTarget || d.armed;

    monitored.store (armedTarget);
}

juce::String WaveInputDeviceInstance::prepareToRecord (double playStart, double start, bool punchInOut, bool looping,
                                                       double loopStart, double loopEnd)
{
    if (writer != nullptr)
        return "Already recording";

    const double rate = context.getSampleRate();

    if (rate <= 0)
        return "No audio device is open";

    double punch = start;
    double end = start + noRecordEnd;

    if (punchInOut)
    {
        punch = juce::jmax (start, loopStart - 0.5);
        end = playStart < loopEnd - 0.5 ? loopEnd + 0.8 : punch + noRecordEnd;
    }
    else if (looping)
    {
        punch = loopStart;
    }

    auto targets = getTargetTracks();
    const auto trackName = targets.isEmpty() ? juce::String() : targets.getFirst()->getName();
    const auto file = getNextTakeFile (getRecordingFolder (edit.getEditFile()), edit.getName(), trackName);

    auto metadata = juce::WavAudioFormat::createBWAVMetadata ({}, "Tembrel", {}, juce::Time::getCurrentTime(),
                                                             toSamples (punch, rate), {});
    auto newWriter = std::make_unique<RecordingFileWriter> (edit.engine.getDeviceManager().getRecordingWriterThread());
    auto result = newWriter->open (file, rate, 1, 24, metadata);

    if (result.failed())
        return result.getErrorMessage();

    updateInputIndex();
    recordingFile = file;
    recordingSampleRate = rate;
    punchInTime = punch;
    windowStart.store (toSamples (punch, rate));
    windowEnd.store (toSamples (end, rate));
    writer = std::move (newWriter);
    activeWriter.store (writer.get());
    return {};
}

void WaveInputDeviceInstance::recordSegment (const float* const* inputs, int numInputs,
                                             const PlayHead::Segment& segment) noexcept
{
    auto* w = activeWriter.load();
    const int index = inputIndex.load();

    if (w == nullptr || index < 0 || index >= numInputs || inputs[index] == nullptr)
        return;

    // Looped passes are written one after the other, so the window is checked in unlooped time.
    const auto overlap = getOverlap (segment.unloopedSample, segment.numSamples, windowStart.load(), windowEnd.load());

    if (overlap.numSamples > 0)
    {
        const float* channel[] = { inputs[index] + segment.bufferOffset + overlap.offset };
        w->write (channel, 1, overlap.numSamples);
    }
}

void WaveInputDeviceInstance::addMonitoredInput (const float* const* inputs, int numInputs,
                                                 float* const* outputs, int numOutputs, int numSamples) noexcept
{
    const int index = inputIndex.load();

    if (! owner.isEndToEndEnabled() || ! monitored.load() || index < 0 || index >= numInputs)
        return;

    for (int ch = 0; ch < numOutputs; ++ch)
        if (outputs[ch] != nullptr)
            juce::FloatVectorOperations::add (outputs[ch], inputs[index], numSamples);
}

bool WaveInputDeviceInstance::hasTakeFailed() const
{
    return writer != nullptr && writer->hasFailed();
}

void WaveInputDeviceInstance::deleteTake()
{
    if (recordingFile.existsAsFile())
        recordingFile.deleteFile();
}

juce::Array<Clip*> WaveInputDeviceInstance::stopRecording (bool discard, const RecordingStopInfo& info)
{
    if (writer == nullptr)
        return {};

    activeWriter.store (nullptr);
    context.waitForBlockToEnd();
    const auto samples = writer->finish();
    writer.reset();

    if (samples <= 0 || ! recordingFile.existsAsFile())
    {
        deleteTake();
        return {};
    }

    juce::Array<AudioTrack*> armedTargets;

    for (auto* t : getTargetTracks())
        if (isRecordingEnabled (*t))
            armedTargets.add (t);

    if (discard || armedTargets.isEmpty())
    {
        deleteTake();
        return {};
    }

    const double fileLength = (double) samples / recordingSampleRate;
    const double recordedLength = info.unloopedEnd - info.timeWhenStarted;
    const double length = juce::jmin (fileLength, recordedLength);

    if (length < shortestTake)
    {
        edit.engine.getUIBehaviour().showWarningMessage ("The recording was too short to be kept");
        deleteTake();
        return {};
    }

    juce::Array<Clip*> clips;

    for (auto* track : armedTargets)
    {
        double start = punchInTime;
        double end = start + length;
        double offset = 0.0;

        if (info.punchInOut || info.looping)
            end = juce::jlimit (start + 0.5, juce::jmax (start + 0.5, info.loopEnd), end);

        if (info.punchInOut)
        {
            if (start < info.loopStart)
            {
                offset = info.loopStart - start;
                start = info.loopStart;
            }

            end = juce::jmin (end, info.loopEnd);
        }

        if (end <= start)
            continue;

        juce::StringArray names;

        for (auto* c : track->getClips())
            names.add (c->getName());

        ClipPosition position { TimeRange::between (start, end), offset };

        if (auto clip = track->insertWaveClip (getNextRecordingClipName (track->getName(), names),
                                               recordingFile, position, false))
            clips.add (clip.get());
    }

    return clips;
}

} // namespace daw

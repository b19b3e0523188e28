#include "daw/playback/WaveInputDeviceInstance.h"
#include "daw/playback/EditPlaybackContext.h"
#include "daw/devices/DeviceManager.h"
#include "daw/devices/WaveInputDevice.h"
#include "daw/engine/Engine.h"
#include "daw/engine/RecordingThumbnailManager.h"
#include "daw/model/AudioTrack.h"
#include "daw/model/Edit.h"
#include "daw/model/WaveAudioClip.h"
#include "daw/recording/LoopTakes.h"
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
    std::array<int, 2> indices { -1, -1 };

    if (auto* device = edit.engine.getDeviceManager().deviceManager.getCurrentAudioDevice())
    {
        const auto active = device->getActiveInputChannels();

        // The callback passes only the active channels, packed: a channel's place among them.
        const auto placeOf = [&active] (int channel)
        {
            if (channel < 0 || ! active[channel])
                return -1;

            int index = 0;

            for (int i = 0; i < channel; ++i)
                index += active[i] ? 1 : 0;

            return index;
        };

        auto& wave = getWaveInput();
        indices[0] = placeOf (wave.getChannelIndex());
        indices[1] = wave.isStereo() ? placeOf (wave.getSecondChannelIndex()) : -1;

        // A stereo input with one channel closed records and monitors the open one on both sides.
        if (wave.isStereo() && (indices[0] < 0) != (indices[1] < 0))
            indices[0] = indices[1] = juce::jmax (indices[0], indices[1]);
    }

    inputIndex[0].store (indices[0]);
    inputIndex[1].store (indices[1]);

    bool armedTarget = false;

    for (auto& d : getDestinations())
        armedTarget = armedTarget || d.armed;

    monitored.store (armedTarget);
}

int WaveInputDeviceInstance::getDeviceLatencySamples() const
{
    // What is heard left the outputs that much after it was rendered, and what was played along
    // to it arrives that much after it was played: a take lines up with the edit only when it is
    // moved earlier by both.
    if (auto* device = edit.engine.getDeviceManager().deviceManager.getCurrentAudioDevice())
        return juce::jmax (0, device->getInputLatencyInSamples()) + juce::jmax (0, device->getOutputLatencyInSamples());

    return 0;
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

    // Views draw the take while it grows from a thumbnail fed as the blocks reach the file.
    auto thumbnail = edit.engine.getRecordingThumbnailManager().getThumbnailFor (file);
    thumbnail->startTake (getWaveInput().getNumChannels(), rate, punch);
    newWriter->setBlockObserver ([thumbnail] (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
    {
        thumbnail->addBlock (buffer, start, numSamples);
    });

    auto result = newWriter->open (file, rate, getWaveInput().getNumChannels(), 24, metadata);

    if (result.failed())
    {
        juce::Logger::writeToLog ("Recording refused for " + owner.getName() + ": " + result.getErrorMessage());
        return result.getErrorMessage();
    }

    updateInputIndex();
    recordingFile = file;
    recordingSampleRate = rate;
    punchInTime = punch;
    loopTakes = looping && ! punchInOut;
    loopLengthSamples = toSamples (loopEnd - loopStart, rate);

    const auto latency = (juce::int64) getDeviceLatencySamples();
    windowStart.store (toSamples (punch, rate) + latency);
    windowEnd.store (toSamples (end, rate) + latency);
    writer = std::move (newWriter);
    activeWriter.store (writer.get());
    return {};
}

void WaveInputDeviceInstance::recordSegment (const float* const* inputs, int numInputs,
                                             const PlayHead::Segment& segment) noexcept
{
    auto* w = activeWriter.load();

    if (w == nullptr)
        return;

    const int left = inputIndex[0].load();
    const int right = getWaveInput().isStereo() ? inputIndex[1].load() : left;

    if (left < 0 || right < 0 || left >= numInputs || right >= numInputs
         || inputs[left] == nullptr || inputs[right] == nullptr)
        return;

    // Looped passes are written one after the other, so the window is checked in unlooped time;
    // it lies later than the punch range by the device's latency (see getDeviceLatencySamples).
    const auto overlap = getOverlap (segment.unloopedSample, segment.numSamples, windowStart.load(), windowEnd.load());

    if (overlap.numSamples > 0)
    {
        const int offset = segment.bufferOffset + overlap.offset;
        const float* channels[] = { inputs[left] + offset, inputs[right] + offset };
        w->write (channels, getWaveInput().getNumChannels(), overlap.numSamples);
    }
}

void WaveInputDeviceInstance::addMonitoredInput (const float* const* inputs, int numInputs,
                                                 float* const* outputs, int numOutputs, int numSamples) noexcept
{
    const int left = inputIndex[0].load();
    const int right = getWaveInput().isStereo() ? inputIndex[1].load() : left;

    if (! owner.isEndToEndEnabled() || ! monitored.load() || left < 0 || right < 0
         || left >= numInputs || right >= numInputs)
        return;

    // A mono input goes to every output; a stereo one left to even and right to odd outputs.
    for (int ch = 0; ch < numOutputs; ++ch)
        if (outputs[ch] != nullptr)
            juce::FloatVectorOperations::add (outputs[ch], inputs[ch % 2 == 0 ? left : right], numSamples);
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

    if (discard)
    {
        deleteTake();
        return {};
    }

    // With no armed track left (the device was disabled or re-targeted meanwhile) there is no
    // clip to make, but what was recorded stays on disk.
    if (armedTargets.isEmpty())
        return {};

    // A loop recording keeps every pass as its own take; the clip plays the last one.
    auto clipSource = recordingFile;
    auto clipSamples = samples;

    if (loopTakes && loopLengthSamples > 0)
    {
        const auto takes = splitIntoLoopTakes (recordingFile, loopLengthSamples);

        if (! takes.isEmpty())
        {
            clipSource = takes.getLast();
            clipSamples = samples - loopLengthSamples * (takes.size() - 1);
        }
    }

    const double fileLength = (double) clipSamples / recordingSampleRate;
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
                                               clipSource, position, false))
            clips.add (clip.get());
    }

    return clips;
}

} // namespace daw

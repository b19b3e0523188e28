#pragma once

#include "daw/playback/InputDeviceInstance.h"
#include "daw/playback/PlayHead.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

namespace daw
{

class WaveInputDevice;
class RecordingFileWriter;

/** A wave input in one edit: records its channel (or stereo pair) into a 24-bit WAV take written
    off the audio thread, moved earlier by the device's input and output latency so that it lines
    up with what was heard; a loop recording keeps each pass as its own take. When monitored and
    armed, the input plays straight to the outputs. */
class WaveInputDeviceInstance : public InputDeviceInstance
{
public:
    WaveInputDeviceInstance (WaveInputDevice&, EditPlaybackContext&);
    ~WaveInputDeviceInstance() override;

    WaveInputDevice& getWaveInput() const;

    /** The file of the running recording; empty when none runs (also when a recording was
        refused). */
    juce::File getRecordingFile() const                 { return writer != nullptr ? recordingFile : juce::File(); }

    juce::String prepareToRecord (double playStart, double punchIn, bool punchInOut, bool looping,
                                  double loopStart, double loopEnd) override;
    bool isRecording() const override                   { return writer != nullptr; }

    /** True when the running take could not be written on (disk full, folder gone). */
    bool hasTakeFailed() const;
    juce::Array<Clip*> stopRecording (bool discard, const RecordingStopInfo&) override;

    /** Message thread: finds where the device's channel sits among the open device's active
        inputs (the audio callback only passes those). */
    void updateInputIndex();

    //==============================================================================
    /** Audio thread: writes the part of the stretch that lies in the recording window. */
    void recordSegment (const float* const* inputs, int numInputs, const PlayHead::Segment&) noexcept;

    /** Audio thread: adds the input to the outputs when it is monitored and armed. */
    void addMonitoredInput (const float* const* inputs, int numInputs,
                            float* const* outputs, int numOutputs, int numSamples) noexcept;

private:
    std::array<std::atomic<int>, 2> inputIndex { { -1, -1 } };
    std::atomic<bool> monitored { false };
    std::unique_ptr<RecordingFileWriter> writer;
    std::atomic<RecordingFileWriter*> activeWriter { nullptr };
    std::atomic<juce::int64> windowStart { 0 }, windowEnd { 0 };
    juce::File recordingFile;
    double recordingSampleRate = 0.0;
    bool loopTakes = false;
    juce::int64 loopLengthSamples = 0;

    int getDeviceLatencySamples() const;

    void deleteTake();
};

} // namespace daw

#pragma once

#include "daw/devices/AudioBlockGuard.h"
#include "daw/AudioCallbackClient.h"
#include "daw/playback/DeviceBlockClock.h"
#include "daw/playback/EditRenderer.h"
#include "daw/playback/PlayHead.h"
#include "daw/plugins/RealtimeSwap.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace daw
{

class Edit;
class TransportControl;
class InputDevice;
class WaveInputDevice;
class MidiInputDevice;
class InputDeviceInstance;
class WaveInputDeviceInstance;
class MidiInputDeviceInstance;

/** An edit while it can play: the play head, the renderer of the edit's sound, and one instance
    of each input device the edit uses. Registered with the device manager's audio callback for as
    long as it lives. Created and destroyed on the message thread by the edit's TransportControl. */
class EditPlaybackContext : public AudioCallbackClient,
                            private juce::ChangeListener,
                            private juce::Timer,
                            private juce::AsyncUpdater
{
public:
    explicit EditPlaybackContext (TransportControl&);
    ~EditPlaybackContext() override;

    Edit& edit;
    TransportControl& transport;

    //==============================================================================
    PlayHead* getNodePlayHead() noexcept                    { return &playHead; }
    PlayHead& getPlayHead() noexcept                        { return playHead; }

    /** The device's rate and block size this context was prepared for (0 before). */
    double getSampleRate() const noexcept                   { return sampleRate.load(); }
    int getBlockSize() const noexcept                       { return blockSize.load(); }

    /** Conversions at the rate the play head counts in: the device's, or a nominal 44.1 kHz while
        no device has prepared the context. */
    double getTimelineRate() const noexcept;
    juce::int64 secondsToSamples (double seconds) const noexcept;
    double samplesToSeconds (juce::int64 samples) const noexcept;

    //==============================================================================
    /** Builds the renderer of the edit's current state when there is none (or always when asked). */
    void allocateRenderer (bool alwaysReallocate = false);
    /** Drops the renderer; playback goes silent until allocateRenderer. */
    void releaseRenderer();
    bool isRendererAllocated() const;
    /** Rebuilds the renderer when its wave clips are not read ahead for playing from playStart
        (negative: for playing on as now). Message thread. */
    void ensureRendererCuedFor (double playStart);
    /** Message thread, while playing, before the play head jumps to the edit time: has the wave
        clips read from there and waits (a few milliseconds at most) until they have, so that the
        jump is heard at once. */
    void prepareToJumpTo (double editTime);
    /** Read-ahead misses of the current renderer's wave clips (see EditRenderer). */
    int getNumStreamUnderruns() const                       { return publishedRenderer != nullptr ? publishedRenderer->getNumStreamUnderruns() : 0; }

    //==============================================================================
    juce::Array<InputDeviceInstance*> getAllInputs() const;
    InputDeviceInstance* getInputFor (const InputDevice*) const;

    /** Adds an instance of the device when the context has none yet; returns the instance. */
    InputDeviceInstance* addWaveInputDeviceInstance (WaveInputDevice&);
    InputDeviceInstance* addMidiInputDeviceInstance (MidiInputDevice&);

    /** Brings the instances in line with the devices: enabled devices gain one, vanished devices
        lose theirs. */
    void syncInputsWithDevices();

    /** Edit seconds at which MIDI that arrives now is heard: the start of the next block. */
    double getNextBlockEditTime() const noexcept;

    /** Waits (message thread) until the audio thread is out of the block it may be in. */
    void waitForBlockToEnd() const noexcept                 { blockGuard.waitForBlockToEnd(); }

    //==============================================================================
    void prepareToPlay (double sampleRate, int maxBlockSize) override;
    void processBlock (const float* const* inputs, int numInputChannels,
                       float* const* outputs, int numOutputChannels, int numSamples) noexcept override;
    void released() override;

    static constexpr int maxWaveInputs = 64;
    /** How long a jump waits for wave clips to be read from its new position. */
    static constexpr int maxJumpWaitMs = 40;
    static constexpr double nominalSampleRate = 44100.0;

private:
    PlayHead playHead;
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> blockSize { 0 };
    AudioBlockGuard blockGuard;
    DeviceBlockClock blockClock;   // audio thread

    /** What the audio thread plays: a renderer, or none (so that "no renderer" can be published
        like any other). */
    struct RendererSlot
    {
        std::unique_ptr<EditRenderer> renderer;
    };

    // The message thread publishes each new renderer and never waits for the audio thread to take
    // it; the replaced one comes back to the message thread to be deleted (timer, next publish).
    RealtimeSwap<RendererSlot> renderers;
    EditRenderer* publishedRenderer = nullptr;   // message thread: the newest published, owned by renderers
    juce::uint32 rendererChangeCount = 0;

    std::vector<std::unique_ptr<InputDeviceInstance>> instances;
    std::array<std::atomic<WaveInputDeviceInstance*>, maxWaveInputs> audioWaveInputs;

    void addInstancesForEnabledDevices (const juce::Array<InputDevice*>&);
    void publishWaveInput (WaveInputDeviceInstance*);
    void removeInstance (size_t index);
    void swapRenderer (std::unique_ptr<EditRenderer>);

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void endRecordingIfTakeFailed();

    JUCE_DECLARE_NON_COPYABLE (EditPlaybackContext)
};

} // namespace daw

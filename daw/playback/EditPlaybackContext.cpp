#include "daw/playback/EditPlaybackContext.h"
#include "daw/playback/GraphEditRenderer.h"
#include "daw/playback/MidiInputDeviceInstance.h"
#include "daw/playback/TransportControl.h"
#include "daw/playback/WaveInputDeviceInstance.h"
#include "daw/devices/DeviceManager.h"
#include "daw/engine/Engine.h"
#include "daw/engine/UIBehaviour.h"
#include "daw/model/Edit.h"
#include "daw/recording/PunchWindow.h"
#include "daw/MonotonicClock.h"

namespace daw
{

std::unique_ptr<EditRenderer> createEditRenderer (Edit& edit)
{
    return std::make_unique<GraphEditRenderer> (edit);
}

//==============================================================================
EditPlaybackContext::EditPlaybackContext (TransportControl& t)
    : edit (t.edit), transport (t)
{
    for (auto& slot : audioWaveInputs)
        slot.store (nullptr);

    auto& devices = edit.engine.getDeviceManager();

    // Every enabled input gets an instance, as the edit may record from any of them.
    addInstancesForEnabledDevices (devices.getAllInputDevices());

    devices.addChangeListener (this);
    devices.addAudioCallbackClient (this);
    startTimer (50);
}

EditPlaybackContext::~EditPlaybackContext()
{
    cancelPendingUpdate();
    stopTimer();
    auto& devices = edit.engine.getDeviceManager();
    devices.removeAudioCallbackClient (this);
    devices.removeChangeListener (this);

    for (auto& slot : audioWaveInputs)
        slot.store (nullptr);

    instances.clear();
    renderers.install ({});   // out of the device's list: no block renders any more
}

double EditPlaybackContext::getTimelineRate() const noexcept
{
    // Before a device runs, positions are still kept in samples of a nominal rate, so that they
    // survive until the device's rate takes over.
    const auto rate = getSampleRate();
    return rate > 0 ? rate : nominalSampleRate;
}

juce::int64 EditPlaybackContext::secondsToSamples (double seconds) const noexcept
{
    return toSamples (seconds, getTimelineRate());
}

double EditPlaybackContext::samplesToSeconds (juce::int64 samples) const noexcept
{
    return (double) samples / getTimelineRate();
}

double EditPlaybackContext::getNextBlockEditTime() const noexcept
{
    // The play head's position is where the next block starts (the message thread moves it at once
    // on play or jump, the audio thread at the end of every block).
    return samplesToSeconds (playHead.getPosition());
}

//==============================================================================
void EditPlaybackContext::swapRenderer (std::unique_ptr<EditRenderer> newRenderer)
{
    if (newRenderer != nullptr && getSampleRate() > 0)
        newRenderer->prepareToPlay (getSampleRate(), getBlockSize());

    publishedRenderer = newRenderer.get();
    auto slot = std::make_unique<RendererSlot>();
    slot->renderer = std::move (newRenderer);
    renderers.publish (std::move (slot));   // the audio thread takes it at its next block
}

void EditPlaybackContext::allocateRenderer (bool alwaysReallocate)
{
    if (publishedRenderer != nullptr && ! alwaysReallocate)
        return;

    rendererChangeCount = edit.getChangeCount();
    swapRenderer (createEditRenderer (edit));
}

void EditPlaybackContext::releaseRenderer()
{
    swapRenderer ({});
}

void EditPlaybackContext::ensureRendererCuedFor (double playStart)
{
    // A renderer of an older state of the edit would play without what changed since (an audio
    // clip just inserted, say) until the timer rebuilds it.
    if (publishedRenderer != nullptr && (edit.getChangeCount() != rendererChangeCount || ! publishedRenderer->isCuedFor (transport, playStart)))
        allocateRenderer (true);
}

void EditPlaybackContext::prepareToJumpTo (double editTime)
{
    if (publishedRenderer == nullptr)
        return;

    publishedRenderer->cueJumpTo (editTime);

    for (const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) maxJumpWaitMs;
         ! publishedRenderer->isReadyToJumpTo (editTime) && juce::Time::getMillisecondCounter() < giveUpAt;)
        juce::Thread::sleep (1);
}

bool EditPlaybackContext::isRendererAllocated() const
{
    return publishedRenderer != nullptr;
}

//==============================================================================
juce::Array<InputDeviceInstance*> EditPlaybackContext::getAllInputs() const
{
    juce::Array<InputDeviceInstance*> result;

    for (auto& i : instances)
        result.add (i.get());

    return result;
}

InputDeviceInstance* EditPlaybackContext::getInputFor (const InputDevice* device) const
{
    for (auto& i : instances)
        if (&i->owner == device)
            return i.get();

    return nullptr;
}

void EditPlaybackContext::publishWaveInput (WaveInputDeviceInstance* instance)
{
    for (auto& slot : audioWaveInputs)
    {
        if (slot.load() == nullptr)
        {
            slot.store (instance);
            return;
        }
    }

    jassertfalse;   // more wave inputs than the audio side has room for: this one stays unheard
}

InputDeviceInstance* EditPlaybackContext::addWaveInputDeviceInstance (WaveInputDevice& device)
{
    if (auto* existing = getInputFor (&device))
        return existing;

    auto instance = std::make_unique<WaveInputDeviceInstance> (device, *this);
    auto* raw = instance.get();
    instances.push_back (std::move (instance));
    publishWaveInput (raw);
    return raw;
}

InputDeviceInstance* EditPlaybackContext::addMidiInputDeviceInstance (MidiInputDevice& device)
{
    if (auto* existing = getInputFor (&device))
        return existing;

    instances.push_back (std::make_unique<MidiInputDeviceInstance> (device, *this));
    return instances.back().get();
}

void EditPlaybackContext::removeInstance (size_t index)
{
    auto* instance = instances[index].get();

    for (auto& slot : audioWaveInputs)
        if (slot.load() == instance)
            slot.store (nullptr);

    blockGuard.waitForBlockToEnd();
    instances.erase (instances.begin() + (std::ptrdiff_t) index);
}

void EditPlaybackContext::addInstancesForEnabledDevices (const juce::Array<InputDevice*>& devices)
{
    for (auto* device : devices)
    {
        if (! device->isEnabled() || getInputFor (device) != nullptr)
            continue;

        if (auto* wave = dynamic_cast<WaveInputDevice*> (device))
            addWaveInputDeviceInstance (*wave);
        else if (auto* midi = dynamic_cast<MidiInputDevice*> (device))
            addMidiInputDeviceInstance (*midi);
    }
}

void EditPlaybackContext::syncInputsWithDevices()
{
    auto current = edit.engine.getDeviceManager().getAllInputDevices();

    // An input whose device went away while recording ends the recording first, so that its take
    // becomes a clip like any stopped one instead of leaving with its instance.
    for (auto& i : instances)
    {
        if (i->isRecording() && ! current.contains (&i->owner) && transport.isRecording())
        {
            juce::Logger::writeToLog ("Recording stopped: the input " + i->owner.getName() + " went away");
            transport.stop (false, false);
            break;
        }
    }

    for (size_t i = instances.size(); i-- > 0;)
        if (! current.contains (&instances[i]->owner))
            removeInstance (i);

    addInstancesForEnabledDevices (current);

    for (auto& i : instances)
    {
        if (auto* wave = dynamic_cast<WaveInputDeviceInstance*> (i.get()))
            wave->updateInputIndex();
        else if (auto* midi = dynamic_cast<MidiInputDeviceInstance*> (i.get()))
            midi->updateLiveTargets();
    }
}

void EditPlaybackContext::changeListenerCallback (juce::ChangeBroadcaster*)
{
    syncInputsWithDevices();
}

void EditPlaybackContext::timerCallback()
{
    renderers.collectGarbage();   // the renderer the audio thread has moved on from

    // The renderer follows the edit: a change of tracks, clips, plugins or tempo rebuilds it, and
    // so does an audio file of a clip that has become ready to play.
    if (publishedRenderer != nullptr && (edit.getChangeCount() != rendererChangeCount || publishedRenderer->isWaitingForReadyAudioFiles()))
        allocateRenderer (true);
    else
        // Audio clips read ahead from where the next play or loop will take them.
        ensureRendererCuedFor (transport.isPlaying() ? -1.0 : transport.getCurrentPosition().inSeconds());

    for (auto& i : instances)
        if (auto* wave = dynamic_cast<WaveInputDeviceInstance*> (i.get()))
            wave->updateInputIndex();

    endRecordingIfTakeFailed();
}

void EditPlaybackContext::endRecordingIfTakeFailed()
{
    if (! transport.isRecording())
        return;

    for (auto& i : instances)
    {
        if (auto* wave = dynamic_cast<WaveInputDeviceInstance*> (i.get()); wave != nullptr && wave->hasTakeFailed())
        {
            const auto file = wave->getRecordingFile().getFullPathName();
            juce::Logger::writeToLog ("Recording stopped: the take could not be written (disk full or folder not writable): " + file);
            edit.engine.getUIBehaviour().showWarningMessage ("The recording was stopped because " + file
                                                             + " could not be written: the disk may be full");
            transport.stop (false, false);   // keeps what reached the file
            return;
        }
    }
}

void EditPlaybackContext::handleAsyncUpdate()
{
    // The device stopped (closed, or reopened with other settings) under a recording: the take
    // ends here, complete, rather than going on with a gap.
    if (transport.isRecording())
    {
        juce::Logger::writeToLog ("Recording stopped: the audio device stopped");
        transport.stop (false, false);
    }
}

//==============================================================================
void EditPlaybackContext::prepareToPlay (double newSampleRate, int maxBlockSize)
{
    const auto oldRate = getTimelineRate();
    sampleRate.store (newSampleRate);
    blockSize.store (maxBlockSize);

    // Positions are kept in samples, so a new rate must carry the position over in seconds.
    if (oldRate != getTimelineRate())
        playHead.setPosition (toSamples ((double) playHead.getPosition() / oldRate, getTimelineRate()));

    // No block renders now, so the newest renderer can be made the one the audio thread plays:
    // none prepared for another rate or a smaller block is left to it.
    renderers.settle();

    if (publishedRenderer != nullptr)
        publishedRenderer->prepareToPlay (newSampleRate, maxBlockSize);

    for (auto& i : instances)
        if (auto* wave = dynamic_cast<WaveInputDeviceInstance*> (i.get()))
            wave->updateInputIndex();
}

void EditPlaybackContext::released()
{
    // The device may stop on its own thread; the transport is only touched on the message thread.
    triggerAsyncUpdate();
}

void EditPlaybackContext::processBlock (const float* const* inputs, int numInputChannels,
                                        float* const* outputs, int numOutputChannels, int numSamples) noexcept
{
    const AudioBlockGuard::ScopedBlock inBlock (blockGuard);
    auto* slot = renderers.current();
    auto* currentRenderer = slot != nullptr ? slot->renderer.get() : nullptr;
    bool played = false;

    // Live MIDI plays one block after it arrived, at the offset of its arrival.
    const auto rate = getSampleRate();
    const auto liveMidiTime = rate > 0 ? blockClock.beginBlock (monotonicSeconds(), numSamples, rate) : -1.0;
    auto liveMidiTimeAt = [&] (int offset) { return liveMidiTime < 0 ? -1.0 : liveMidiTime + offset / rate; };

    playHead.advance (numSamples, [&] (const PlayHead::Segment& segment)
    {
        played = true;

        if (currentRenderer != nullptr)
            currentRenderer->renderAdding (segment.editSample, segment.numSamples, true,
                                           outputs, numOutputChannels, segment.bufferOffset,
                                           liveMidiTimeAt (segment.bufferOffset));

        for (auto& slot : audioWaveInputs)
            if (auto* wave = slot.load())
                wave->recordSegment (inputs, numInputChannels, segment);
    });

    if (! played && currentRenderer != nullptr)
        currentRenderer->renderAdding (playHead.getPosition(), numSamples, false, outputs, numOutputChannels, 0,
                                       liveMidiTime);

    for (auto& slot : audioWaveInputs)
        if (auto* wave = slot.load())
            wave->addMonitoredInput (inputs, numInputChannels, outputs, numOutputChannels, numSamples);
}

} // namespace daw

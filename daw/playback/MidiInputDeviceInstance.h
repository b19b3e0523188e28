#pragma once

#include "daw/devices/MidiInputDevice.h"
#include "daw/model/LiveMidiFifo.h"
#include "daw/playback/InputDeviceInstance.h"

namespace daw
{

/** A MIDI input in one edit: what arrives is played into the target tracks (when monitored) at the
    start of the next block, and, while recording, kept with the edit time at which it is heard.
    At stop the take becomes a MIDI clip on each armed target. */
class MidiInputDeviceInstance : public InputDeviceInstance,
                                private MidiInputDevice::Consumer,
                                private juce::ValueTree::Listener
{
public:
    MidiInputDeviceInstance (MidiInputDevice&, EditPlaybackContext&);
    ~MidiInputDeviceInstance() override;

    juce::String prepareToRecord (double playStart, double punchIn, bool punchInOut, bool looping,
                                  double loopStart, double loopEnd) override;
    bool isRecording() const override;
    juce::Array<Clip*> stopRecording (bool discard, const RecordingStopInfo&) override;

    /** Message thread: re-reads which tracks hear the input (after destinations change). */
    void updateLiveTargets();

private:
    juce::CriticalSection lock;   // MIDI input threads vs. message thread, never audio
    juce::Array<LiveMidiFifo::Ptr> liveTargets;
    bool recording = false;
    juce::MidiMessageSequence recorded;
    juce::ValueTree editState;

    void handleIncomingMidiMessage (MidiInputDevice&, const juce::MidiMessage&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override   { updateLiveTargets(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override               { updateLiveTargets(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override        { updateLiveTargets(); }
};

} // namespace daw

#include "engine/Tembrel.h"

#include "daw/devices/DeviceManager.h"

Tembrel::Tembrel (daw::UIBehaviour* uiBehaviour)  { std::unique_ptr<daw::UIBehaviour> owned (uiBehaviour); }
Tembrel::Tembrel() : Tembrel (nullptr) {}
Tembrel::~Tembrel() = default;

void Tembrel::changeListenerCallback (juce::ChangeBroadcaster*) {}
void Tembrel::playTestSound() {}
void Tembrel::listenerPlay (const Position&, const Position&, bool) {}
void Tembrel::listenerPlay() {}
std::string Tembrel::listenerRecord (const Position&) { return {}; }
std::string Tembrel::songRecordMidi (TrackId, const Position&, const Position&, const Position&) { return {}; }
bool Tembrel::isListenerPlaying() { return false; }
void Tembrel::songPlay (const Position&, const Position&, bool) {}
void Tembrel::songPlay() {}
bool Tembrel::isSongPlaying() { return false; }
void Tembrel::stopPlayback (bool) {}
void Tembrel::setPlaybackPosition (ContextId, const Position&) {}
double Tembrel::getPosition (ContextId) { return -1.0; }
juce::Result Tembrel::setAudioHost (const juce::String&) { return juce::Result::ok(); }
std::string Tembrel::getDevicesJson (bool, bool) { return "{\"hosts\":[]}"; }
juce::Result Tembrel::setDevices (const juce::String*, const juce::String*, const juce::String*, const juce::String*, bool) { return juce::Result::ok(); }
void Tembrel::restartAudio() {}
std::string Tembrel::getAudioSettings() { return {}; }
void Tembrel::setAudioSettings (const RequestValue&) {}
bool Tembrel::clearListenerClips() { return false; }
bool Tembrel::clearSongClips (TrackId) { return false; }
bool Tembrel::insertListenerClip (TrackKind, const juce::File&, std::string, double) { return false; }
bool Tembrel::insertListenerClip (TrackKind, const juce::MidiFile&, std::string, double) { return false; }
bool Tembrel::insertListenerClip (TrackKind, juce::MidiMessageSequence&, std::string, double) { return false; }
bool Tembrel::insertListenerClip (TrackKind, const juce::ValueTree&, std::string, double, double) { return false; }
juce::Result Tembrel::insertSongClip (TrackId, const juce::File&, std::string, double) { return juce::Result::fail ("unknownError"); }
juce::Result Tembrel::insertSongClip (TrackId, const juce::ValueTree&, std::string, double, double) { return juce::Result::fail ("unknownError"); }
juce::Result Tembrel::insertSongClip (TrackId, juce::MidiMessageSequence&, std::string, double, bool) { return juce::Result::fail ("unknownError"); }
juce::Result Tembrel::updateSongTrack (TrackId, const RequestValue&) { return juce::Result::fail ("unknownError"); }
bool Tembrel::setSongTempo (const juce::ValueTree&) { return false; }
bool Tembrel::setListenerTempo (double) { return false; }
bool Tembrel::setListenerInput (int) { return true; }
void Tembrel::setMasterTuning (float) {}
void Tembrel::injectMidi (const juce::Array<juce::MidiMessage>&, bool) {}
void Tembrel::injectMidi (const juce::MidiMessage&, bool) {}
void Tembrel::pauseContext (ContextId) {}
void Tembrel::resumeContext (ContextId) {}
void Tembrel::followInputLevel (int) {}
void Tembrel::bounceToDisk() {}
bool Tembrel::renderSong (const juce::File&) { return false; }
juce::Result Tembrel::bounce (const juce::File&) { return juce::Result::fail ("unknownError"); }
void Tembrel::dumpSongTracks() {}
void Tembrel::publishRequest (const RequestValue&) {}
void Tembrel::quitApplication() {}
void Tembrel::bringWindowToFront() {}
void Tembrel::hideWindow() {}
void Tembrel::showSettings() {}
void Tembrel::resetListenerAudioTrackInputs() {}
void Tembrel::createListenerEdit() {}
bool Tembrel::updateAudioDeviceList (bool) { return false; }
bool Tembrel::updateMidiDeviceList (bool) { return false; }
void Tembrel::handlePlaybackStarted (EditWrapper&) {}
void Tembrel::handlePlaybackStopped (EditWrapper&) {}
void Tembrel::handleRecordingStarted (EditWrapper&) {}
void Tembrel::handleRecordingStopped (EditWrapper&) {}
void Tembrel::updateMidiInputs() {}
EditWrapper* Tembrel::getEdit (ContextId) { return nullptr; }
daw::AudioTrack* Tembrel::getClickTrack() { return nullptr; }
daw::AudioTrack* Tembrel::getSynthTrack (int) { return nullptr; }
daw::AudioTrack* Tembrel::getAudioTrack (int) { return nullptr; }
daw::AudioTrack* Tembrel::getTrackById (TrackId) { return nullptr; }
daw::AudioTrack* Tembrel::getBackingTrack (int) { return nullptr; }
daw::AudioTrack* Tembrel::getMidiTrack (int) { return nullptr; }
daw::AudioTrack* Tembrel::getListenerTrack (TrackKind) { return nullptr; }
void Tembrel::routeMidiTracksToSynths() {}
void Tembrel::applyMidiChannelsToClips() {}
void Tembrel::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) {}
void Tembrel::timerCallback (int) {}
std::string Tembrel::midiMessageText (const juce::MidiInput*, const juce::MidiMessage&) { return {}; }
juce::AudioDeviceManager& Tembrel::getAudioDeviceManager() const { return engine->getDeviceManager().deviceManager; }
juce::File Tembrel::getDataFolder() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tembrel"); }

/*
 * Declares the command handlers, grouped by the source file that defines each group. All share one
 * shape: the engine facade and the parsed request go in and the reply text comes out, so one
 * function type can refer to any of them. Parameter checking lives in the handlers and their
 * request readers, not in the caller.
 */
#pragma once

#include "server/CommandDispatcher.h"

/*  The command handlers, one group per file. */

// WindowCommands.cpp
std::string quitCommand (Tembrel&, const RequestValue&);
std::string bringToFrontCommand (Tembrel&, const RequestValue&);
std::string hideCommand (Tembrel&, const RequestValue&);

// TransportCommands.cpp
std::string playTestSoundCommand (Tembrel&, const RequestValue&);
std::string listenerPlayCommand (Tembrel&, const RequestValue&);
std::string songPlayCommand (Tembrel&, const RequestValue&);
std::string stopCommand (Tembrel&, const RequestValue&);
std::string setSongPositionCommand (Tembrel&, const RequestValue&);
std::string setListenerPositionCommand (Tembrel&, const RequestValue&);
std::string isPlayingCommand (Tembrel&, const RequestValue&);
std::string pauseContextCommand (Tembrel&, const RequestValue&);
std::string resumeContextCommand (Tembrel&, const RequestValue&);
std::string followInputLevelCommand (Tembrel&, const RequestValue&);

// ClipCommands.cpp
std::string clearSongClipsCommand (Tembrel&, const RequestValue&);
// Defined in ClipCommands.cpp: clearSongClips checks its track, clearListenerClips takes no
// parameters, the two insert commands read clip, midi or audioFile, and loadAudioFile replies ok
// without doing anything.
std::string clearListenerClipsCommand (Tembrel&, const RequestValue&);
std::string insertListenerClipCommand (Tembrel&, const RequestValue&);
std::string insertSongClipCommand (Tembrel&, const RequestValue&);
std::string loadAudioFileCommand (Tembrel&, const RequestValue&);

// SongSettingsCommands.cpp
std::string setSongTempoCommand (Tembrel&, const RequestValue&);
// setSongTempo's "xml" is described by readTempoSequenceRequest in ClipRequests, not by a reader
// in its own file.
std::string setListenerTempoCommand (Tembrel&, const RequestValue&);
std::string updateSongTrackCommand (Tembrel&, const RequestValue&);
std::string dumpCommand (Tembrel&, const RequestValue&);
// RecordingCommands.cpp
std::string listenerRecordCommand (Tembrel&, const RequestValue&);
std::string songRecordMidiCommand (Tembrel&, const RequestValue&);

// DeviceCommands.cpp
std::string devicesCommand (Tembrel&, const RequestValue&);
// Defined in DeviceCommands.cpp: setDevices and setAudioSettings validate through DeviceRequests
// before the engine is called, setAudioHost needs a string "host", and the rest go straight to the
// engine.
std::string setAudioHostCommand (Tembrel&, const RequestValue&);
std::string showSettingsCommand (Tembrel&, const RequestValue&);
std::string setDevicesCommand (Tembrel&, const RequestValue&);
std::string restartAudioCommand (Tembrel&, const RequestValue&);
std::string getAudioSettingsCommand (Tembrel&, const RequestValue&);
std::string setAudioSettingsCommand (Tembrel&, const RequestValue&);

// MidiCommands.cpp
std::string setListenerInputCommand (Tembrel&, const RequestValue&);
std::string setMasterTuningCommand (Tembrel&, const RequestValue&);
std::string midiCommand (Tembrel&, const RequestValue&);
std::string noteOnCommand (Tembrel&, const RequestValue&);
std::string noteOffCommand (Tembrel&, const RequestValue&);

// MessageCommands.cpp
std::string echoCommand (Tembrel&, const RequestValue&);
std::string publishCommand (Tembrel&, const RequestValue&);

// RenderCommands.cpp
std::string bounceCommand (Tembrel&, const RequestValue&);

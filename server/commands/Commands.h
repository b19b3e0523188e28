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

// DeviceCommands.cpp
std::string devicesCommand (Tembrel&, const RequestValue&);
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

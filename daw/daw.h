#pragma once

/*  The multitrack layer (namespace daw), as the engine and the application see it: include this
    header and nothing below it. Top to bottom, no folder includes a folder above it:

      render     offline rendering through the same graph as playback
      playback   transport, playback contexts, input-device instances, the play head
      graph      the immutable render graph the audio thread plays
      model      the edit (its value tree is the single source of truth), tracks, clips, plugin lists
      engine     the root object: behaviours, plugin types, devices, settings, scratch space
      devices    the device manager, audio and MIDI inputs, the device callback's client list
      plugins    the built-in plugins and their parameters
      recording  recorded MIDI, recording files and their names
      tempo      tempo and time-signature sequences
      (base)     time types, item ids, selection, Plugin, PropertyStorage
    tests/layers/check_layers.py keeps this order.
*/

// Base types
#include "daw/TimeTypes.h"
#include "daw/EditItemID.h"
#include "daw/Selectable.h"
#include "daw/SelectionManager.h"
#include "daw/Plugin.h"
#include "daw/PluginWindowState.h"
#include "daw/ValueTreeAllEventListener.h"
#include "daw/model/SmartThumbnail.h"

// The engine object and its behaviours
#include "daw/engine/Engine.h"
#include "daw/engine/EngineBehaviour.h"
#include "daw/engine/UIBehaviour.h"
#include "daw/engine/ThreadPoolJobWithProgress.h"
#include "daw/engine/RecordingThumbnailManager.h"
#include "daw/engine/Utf8TextsProcessor.h"

// Tempo
#include "daw/tempo/TempoMap.h"
#include "daw/tempo/TempoSequence.h"

// Built-in plugins
#include "daw/plugins/VolumeAndPanPlugin.h"
#include "daw/plugins/LevelMeterPlugin.h"
#include "daw/plugins/ReverbPlugin.h"
#include "daw/plugins/EqualiserPlugin.h"
#include "daw/plugins/CompressorPlugin.h"
#include "daw/plugins/ExternalPlugin.h"

// Devices
#include "daw/devices/DeviceManager.h"
#include "daw/devices/InputDevice.h"
#include "daw/devices/MidiInputDevice.h"
#include "daw/devices/WaveInputDevice.h"
#include "daw/devices/BoundedJackCall.h"

// The edit model
#include "daw/model/Edit.h"
#include "daw/model/EditUtilities.h"
#include "daw/model/Track.h"
#include "daw/model/AudioTrack.h"
#include "daw/model/ClipTrack.h"
#include "daw/model/Clip.h"
#include "daw/model/MidiClip.h"
#include "daw/model/WaveAudioClip.h"
#include "daw/model/MidiList.h"
#include "daw/model/AudioFile.h"
#include "daw/model/RackTypeList.h"

// Playback, recording and rendering
#include "daw/playback/TransportControl.h"
#include "daw/playback/EditPlaybackContext.h"
#include "daw/playback/InputDeviceInstance.h"
#include "daw/playback/WaveInputDeviceInstance.h"
#include "daw/graph/MidiEventList.h"
#include "daw/render/Renderer.h"
#include "daw/render/UnfinishedRenders.h"

#pragma once

#include "protocol/RequestValue.h"

#include "daw/daw.h"

// Settings of a song track's fader and effects, applied from a request's settings object.
// Every key is read only when its value is a number; other keys and kinds are skipped. Message
// thread only.

/** The fader position (held within 0..1) of the track's volume-and-pan plugin; without one it is
    logged and nothing changes. */
void setTrackVolume (daw::AudioTrack& track, float position);

/** The pan (-1..1, near 0 snapping to 0) of the track's volume-and-pan plugin; logged without one. */
void setTrackPan (daw::AudioTrack& track, float pan);

/** "wet", "dry", "roomSize", "damp", "width", each held within 0..1 by the plugin. */
void setReverbParams (daw::ReverbPlugin& plugin, const RequestValue& settings);

/** "ratio" (0.05..1) and "threshold" (0.01..1) through the plugin's setters; "attack" (0.3..200 ms),
    "release" (10..300 ms) and "gain" (-10..24 dB, the output gain) clamped here. */
void setCompressorParams (daw::CompressorPlugin& plugin, const RequestValue& settings);

/** Gains (-20..20 dB), frequencies (20..20000 Hz) and Qs (0.1..4) of the four bands: "lowGain",
    "lowFreq", "lowQ", "midGain1", "midFreq1", "midQ1", "midGain2", "midFreq2", "midQ2", "highGain",
    "highFreq", "highQ". */
void setEqualiserParams (daw::EqualiserPlugin& plugin, const RequestValue& settings);

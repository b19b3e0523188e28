#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

/** Reads the bytes of a Standard MIDI File, creating matching note-offs. Before the file is read
    its structure is checked whole: the header (format 0 to 2, a usable time division), every
    chunk within the data, and every event of every track complete, with a status byte before
    any running status in the same track (running status never carries from one track to the
    next). Returns false, leaving `out` empty, for bytes that fail any of this; in that case
    `reason` says what was wrong. */
bool readStandardMidiFile (const std::string& bytes, juce::MidiFile& out, std::string& reason);

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

/** Reads the bytes of a Standard MIDI File, checking every length against the bytes there are:
    the header (format 0 to 2, a usable time division), every chunk within the data, and every
    event of every track complete, with a status byte before any running status in the same track
    (running status never carries from one track to the next). At most
    RequestLimits::maximumMidiFileTracks track chunks and RequestLimits::maximumMidiFileEvents
    events are read; beyond them the file is refused as soon as that is clear, with
    `beyondLimits` set.

    Times are ticks, as juce::MidiFile::readFrom gives them; at one tick note-ons come after the
    tick's other events. A system exclusive event becomes a message of F0 and the bytes its
    length gives; F7 escapes are left out. Notes are not paired (matching note-offs are made where
    the notes go into a clip), so copies of the tracks cost time in proportion to their events.

    Returns false, leaving `out` empty, for bytes that fail any of this; `reason` then says what
    was wrong. */
bool readStandardMidiFile (const std::string& bytes, juce::MidiFile& out, std::string& reason, bool* beyondLimits = nullptr);

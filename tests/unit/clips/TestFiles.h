#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>

namespace clipstests
{
    /** A 440 Hz sine of the given amplitude, 16-bit stereo at 44.1 kHz. */
    juce::File writeSineWav (const juce::File& file, float amplitude, double seconds);

    /** Files that are no usable audio: none of them may leave anything behind in an edit. */
    struct BadAudioFiles
    {
        explicit BadAudioFiles (const juce::File& folder);

        juce::File folder, zeroBytes, textAsWav, truncatedWav, headerOnlyWav;
    };

    /** Standard MIDI File bytes as Base64 texts, made by hand. */
    namespace midibytes
    {
        /** Format 1, two tracks: tempo map, then a note on channel 1. */
        std::string goodFile();
        /** "MThx" where "MThd" belongs. */
        std::string badHeader();
        /** Track 2 starts with a data byte, as if track 1's status ran on. */
        std::string runningStatusAcrossTracks();
        /** A note whose data runs past the end of its track. */
        std::string truncatedEvent();
        /** A header that announces three tracks and has two. */
        std::string missingTrack();
        /** Format 1 with no track at all. */
        std::string noTracks();
        /** Format 0 with a single track of notes. */
        std::string singleTrack();
        /** A time division of 0 ticks per quarter note. */
        std::string zeroDivision();
    }
}

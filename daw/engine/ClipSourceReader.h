#pragma once

#include "daw/engine/ClipTiming.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace daw
{

/** Reads a clip's source file at the positions its timing gives: whole frames are copied, and
    positions between frames are interpolated (four-point Lagrange, the quality new clips use), so
    a file at any rate and a clip at any speed play at the device rate without a copy of the file.

    The source frames read last are kept, so reading on from where the last read ended never
    seeks back in the file (a compressed file would decode its last frames again). Memory stays
    small whatever the file's length. One thread at a time; never the audio thread. */
class ClipSourceReader
{
public:
    /** Reads through the reader (null: silence); frames from lengthToUse on are silence. */
    ClipSourceReader (std::unique_ptr<juce::AudioFormatReader>, juce::int64 lengthToUse);

    bool isOpen() const noexcept          { return reader != nullptr; }
    /** 1 or 2: files with more channels play their first two. */
    int getNumChannels() const noexcept   { return numChannels; }

    /** Frames [clipFrame, clipFrame + numFrames) into dest[0] and dest[1]; a mono source fills
        both with its one channel. */
    void read (float* const* dest, const ClipTiming&, juce::int64 clipFrame, int numFrames);

    /** Reads one frame a few seconds further into the file than the last call did; false once
        the whole file has been passed. Some decoders (MP3's: the format has no index) find a
        place by reading on from the furthest place they have been, which takes a while far into
        a long file the first time; called a step at a time while nothing else is to be read,
        this lets every later jump find its place at once. */
    bool passThroughFile();

    static constexpr int windowFrames = 16384;

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 length = 0;
    int numChannels = 0;

    juce::AudioBuffer<float> window { 2, windowFrames };
    juce::int64 windowStart = 0;
    int windowLength = 0;
    juce::int64 passedTo = 0;

    /** Frames the span from clipFrame can take in one window (at least one). */
    int framesFittingOneWindow (const ClipTiming&, juce::int64 clipFrame, int wanted) const noexcept;
    /** Makes the window hold source frames [first, first + count); count <= windowFrames. */
    void load (juce::int64 first, int count);
    void readSource (float* const* dest, juce::int64 first, int count);
};

} // namespace daw

#pragma once

#include "daw/audiofiles/AudioContent.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace daw
{

/** What a first read of an audio file found: whether the engine may read it, and what it holds. */
struct AudioFileVerdict
{
    bool ok = false;
    juce::String whyNot;                 // why it was refused
    AudioContent content = AudioContent::none;
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 lengthInSamples = 0;     // frames that really decode (compressed) or that the file holds
    int bitsPerSample = 0;

    /** One line for the checker's output, and back. */
    juce::String toLine() const;
    static AudioFileVerdict fromLine (const juce::String&);
};

/** Path, size and modification time: changes whenever the file is replaced or edited. */
juce::String fileIdentity (const juce::File&);

/** The first read of every audio file happens in a child process (tembrel-audio-file-check
    beside the executable): it opens the file as a regular file, checks its content, reads its
    header and, for compressed formats, decodes the whole file, counting the frames it really
    holds. A decoder that crashes or hangs there costs only the child, and the file is refused.

    Verdicts are kept per file identity (path, size, modification time), so the same file is read
    in a child once; a file that changes is checked again. Anything but a regular readable file is
    refused at once, without a child and without opening it. Any thread but the audio thread; a
    first check blocks its caller for the child's run, which is bounded (timeoutFor). */
class AudioFileCheck
{
public:
    static AudioFileVerdict check (const juce::File&);

    /** The verdict kept for the file as it is now, when its check has finished; none while it
        has not run or is still running. Never waits, never starts a check. */
    static std::optional<AudioFileVerdict> findVerdict (const juce::File&);

    /** How long a child may take over a file of that many bytes. */
    static int timeoutFor (juce::int64 fileSize);

    /** The checker program; tests may point elsewhere (an empty file restores the default). */
    static juce::File getCheckerProgram();
    static void setCheckerProgramForTesting (const juce::File&);

    /** Drops every kept verdict (tests). */
    static void forgetVerdicts();

    /** The child's side: the verdict of reading the file in this process. */
    static AudioFileVerdict readInThisProcess (const juce::File&);
};

} // namespace daw

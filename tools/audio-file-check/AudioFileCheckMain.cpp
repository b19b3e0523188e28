// tembrel-audio-file-check FILE: the first read of an audio file, in a process of its own. Opens
// the file as a regular file, checks its content, reads its header and, when it is compressed,
// decodes all of it. Writes one line to standard output, "ok ..." with what the file holds or
// "refused REASON", and exits with 17 (a code that a crash cannot give). A decoder that crashes
// or hangs on the file takes only this process down; the engine then refuses the file.

#include "daw/audiofiles/AudioFileCheck.h"

#include <cstdio>
#include <sys/resource.h>

int main (int argc, char* argv[])
{
    // A decoder that crashes here leaves no core file behind.
    const rlimit noCore { 0, 0 };
    setrlimit (RLIMIT_CORE, &noCore);

    if (argc != 2)
    {
        std::fprintf (stderr, "usage: tembrel-audio-file-check FILE\n");
        return 2;
    }

    const auto verdict = daw::AudioFileCheck::readInThisProcess (juce::File (juce::String::fromUTF8 (argv[1])));
    std::printf ("%s\n", verdict.toLine().toRawUTF8());
    std::fflush (stdout);
    return 17;
}

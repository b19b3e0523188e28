/*
 * Collects the .mid files directly inside three fixed folders, without going into subfolders, and
 * sorts them so each run sees the same order.
 */
#include "support/RealMidiFiles.h"

namespace tembrel::test
{

juce::Array<juce::File> realMidiFiles()
{
    juce::Array<juce::File> files;

    for (auto folder : { "/usr/share/games/openttd/baseset/openmsx", "/usr/share/planetblupi/music",
                         "/usr/share/doc/mma/examples/midi-inc" })
        files.addArray (juce::File (folder).findChildFiles (juce::File::findFiles, false, "*.mid"));

    files.sort();
    return files;
}

} // namespace tembrel::test

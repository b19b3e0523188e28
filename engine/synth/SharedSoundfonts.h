#pragma once

#include <fluidsynth.h>

#include <string>
#include <vector>

namespace daw
{

/** One copy of each SoundFont file's data for the whole process.

    The engine plays the same large General MIDI SoundFont through several synthesisers. Each file
    is read once into a private synthesiser that never renders; every synthesiser that loads the
    file gets a light SoundFont of its own that hands out the shared presets. A preset starts its
    voices in the synthesiser that plays the note, so channels, tunings, generators and voices stay
    per synthesiser while the sample data is shared. A file stays loaded for the life of the
    process once a synthesiser has asked for it, so synthesisers that share it may render on
    different threads: FluidSynth's use counts of the shared data, which such rendering could
    leave wrong, then never decide when the data is freed. */
namespace SharedSoundfonts
{
    /** Makes fluid_synth_sfload on this synthesiser take SoundFonts from the shared set. Call once,
        right after creating the synthesiser (message thread). */
    void attachTo (fluid_synth_t*);

    /** How many distinct files are held. */
    int getNumFilesHeld();

    /** Starts reading the given files into the shared set on a thread of its own and returns at
        once, so that a start-up can do its other work while the large files load. Any thread;
        files already held or already being read are skipped. */
    void preloadInBackground (const std::vector<std::string>& paths);

    /** Whether the file was handed to preloadInBackground and has not finished loading. */
    bool isPreloading (const std::string& path);

    /** Waits until every file handed to preloadInBackground has been read (or has failed). */
    void waitForPreloads();
}

} // namespace daw

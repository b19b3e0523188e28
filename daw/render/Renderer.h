#pragma once

#include "daw/TimeTypes.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace daw
{

class Edit;
class Clip;

/** Offline rendering of an edit into a file. */
struct Renderer
{
    /** Renders the marked tracks (bit i = track i of getAllTracks) over the range into a 24-bit
        stereo WAV file at the device's sample rate and block size (44100 Hz and 512 samples when no
        device is open), with the tracks' and the master's plugins when usePlugins is set. Half a
        second before the range is rendered first and thrown away, so that effects and synthesisers
        are warmed up. With useThread the job runs through UIBehaviour::runTaskWithProgressBar (which
        decides where and whether it runs); otherwise it runs here. Message thread. Returns whether
        the file exists afterwards. */
    static bool renderToFile (const juce::String& taskDescription, const juce::File& outputFile, Edit&,
                              TimeRange range, const juce::BigInteger& tracksToDo, bool usePlugins,
                              const juce::Array<Clip*>& clipsToRender, bool useThread);
};

} // namespace daw

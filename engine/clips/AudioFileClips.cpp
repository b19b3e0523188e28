#include "engine/clips/AudioFileClips.h"

#include "daw/model/AudioFile.h"
#include "daw/model/Edit.h"

namespace
{
    /** The file's length in seconds, or a negative value (after logging) when the file is no
        audio the engine can play. A file without samples counts as none: its clip would be
        empty and could only remove what lies at its start. */
    double readableLength (daw::AudioTrack& track, const juce::File& file)
    {
        daw::AudioFile audioFile (track.edit.engine, file);

        if (! audioFile.isValid() || ! (audioFile.getLength() > 0.0))
        {
            const auto why = audioFile.isValid() ? juce::String ("it holds no samples") : audioFile.getWhyInvalid();
            juce::Logger::writeToLog ("Audio file refused: " + file.getFullPathName() + " (" + why + ")");
            juce::Logger::writeToLog ("Not a valid audio file: " + file.getFileName());
            return -1.0;
        }

        return audioFile.getLength();
    }

    daw::WaveAudioClip::Ptr insertRegion (daw::AudioTrack& track, const juce::File& file,
                                          double start, double length, double offset)
    {
        daw::ClipPosition position { daw::TimeRange::between (start, start + length), offset };
        return track.insertWaveClip (file.getFileNameWithoutExtension(), file, position, true);
    }
}

daw::WaveAudioClip::Ptr insertAudioFileClip (daw::AudioTrack& track, const juce::File& file, double start)
{
    const auto length = readableLength (track, file);

    if (length < 0.0)
        return {};

    return insertRegion (track, file, start, length, 0.0);
}

daw::WaveAudioClip::Ptr insertAudioFileRegion (daw::AudioTrack& track, const juce::File& file,
                                               double start, double length, double offset)
{
    if (readableLength (track, file) < 0.0)
        return {};

    return insertRegion (track, file, start, length, offset);
}

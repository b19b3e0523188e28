#pragma once

#include "daw/audiofiles/AudioContent.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace daw
{

/** Reads WAV, AIFF, FLAC and MPEG audio (MP3) with libsndfile, and Ogg Vorbis with libvorbisfile
    (VorbisFileReader): decoders (libsndfile's own, libFLAC, libmpg123, libvorbis) maintained and
    fuzzed for files from anywhere. A file is handed to a decoder only when its first bytes pass the
    strict check of identifyAudioContent, and kept only when libsndfile then finds that same format
    with a sample encoding from a short list (plain PCM, float, FLAC, MPEG); everything else is
    refused.

    Its readers deliver floats, with anything that is not a finite number read as silence, and
    silence past the end. One reader serves one thread at a time, as any AudioFormatReader. */
class SndfileAudioFormat : public juce::AudioFormat
{
public:
    SndfileAudioFormat();

    juce::Array<int> getPossibleSampleRates() override   { return {}; }
    juce::Array<int> getPossibleBitDepths() override     { return {}; }
    bool canDoStereo() override                          { return true; }
    bool canDoMono() override                            { return true; }
    bool isCompressed() override                         { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool deleteStreamIfOpeningFails) override;

    /** Reading only. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override  { return nullptr; }

    /** As createReaderFor, and the kind of content the reader decodes (none when null). */
    static std::unique_ptr<juce::AudioFormatReader> open (std::unique_ptr<juce::InputStream>, AudioContent& content,
                                                          juce::String& whyNot);

    /** Decodes a reader of this format from its start to wherever its data really end, and
        returns the frames decoded (-1 for a reader of another format). Takes as long as the
        decode: meant for the first read of a file, in the checker's child process. */
    static juce::int64 countDecodableFrames (juce::AudioFormatReader&);
};

/** Puts the formats the engine reads untrusted files with into a format manager (and no others). */
void registerSafeAudioFormats (juce::AudioFormatManager&);

} // namespace daw

/*
 * Opens an audio stream for decoding: it identifies the content from the stream's bytes, hands Ogg
 * Vorbis to the libvorbisfile reader and everything else to libsndfile, through virtual I/O
 * callbacks that read the JUCE stream. openStream refuses the stream unless libsndfile reports the
 * same major format the bytes suggested, an encoding from bitsOfEncoding's list, and a positive
 * rate and channel count. SndfileReader reads interleaved float frames in fixed pieces and
 * remembers where libsndfile stands, so consecutive reads skip the seek. It deinterleaves into the
 * caller's channels, with non-finite samples and out-of-range frames turned into silence.
 * countDecodableFrames decodes a whole file to count the frames that really exist.
 */
#include "daw/audiofiles/SndfileAudioFormat.h"
#include "daw/audiofiles/VorbisFileReader.h"

#include <sndfile.h>

#include <climits>
#include <cmath>

namespace daw
{

namespace
{
    //==============================================================================
    // libsndfile reads through the JUCE stream, so that it never opens a path itself.
    sf_count_t streamLength (void* user)
    {
        return static_cast<juce::InputStream*> (user)->getTotalLength();
    }

    sf_count_t streamSeek (sf_count_t offset, int whence, void* user)
    {
        auto* stream = static_cast<juce::InputStream*> (user);
        // whence follows fseek's meaning, and any other value counts from the start. The stream
        // clamps the target, so the position returned can differ from base + offset.
        const auto base = whence == SEEK_CUR ? stream->getPosition()
                        : whence == SEEK_END ? stream->getTotalLength()
                                             : 0;
        stream->setPosition (base + offset);
        return stream->getPosition();
    }

    sf_count_t streamRead (void* dest, sf_count_t count, void* user)
    {
        if (count <= 0)
            return 0;

        // InputStream::read takes an int, so a larger request is cut to INT_MAX bytes, and
        // libsndfile gets the shorter count back.
        return static_cast<juce::InputStream*> (user)->read (dest, (int) juce::jmin (count, (sf_count_t) INT_MAX));
    }

    // Files are opened with SFM_READ only; 0 reports nothing written.
    sf_count_t streamWrite (const void*, sf_count_t, void*)   { return 0; }

    sf_count_t streamTell (void* user)
    {
        return static_cast<juce::InputStream*> (user)->getPosition();
    }

    SF_VIRTUAL_IO streamCallbacks { streamLength, streamSeek, streamRead, streamWrite, streamTell };

    //==============================================================================
    bool majorFormatMatches (AudioContent content, int major)
    {
        switch (content)
        {
            // Each kind of content accepts only the major formats of its own family, so a file
            // whose header libsndfile reads as another format is refused.
            case AudioContent::wav:        return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
            case AudioContent::aiff:       return major == SF_FORMAT_AIFF;
            case AudioContent::flac:       return major == SF_FORMAT_FLAC;
            case AudioContent::oggVorbis:  return false;   // read by libvorbisfile
            case AudioContent::mpeg:       return major == SF_FORMAT_MPEG;
            case AudioContent::none:       break;
        }

        return false;
    }

    /** The bits per sample of the encodings the engine reads; 0 for any other. */
    int bitsOfEncoding (AudioContent content, int subtype)
    {
        // Example: FLAC with SF_FORMAT_PCM_24 gives 24, but FLAC with SF_FORMAT_FLOAT gives 0 and
        // is refused, because 32-bit, float and double encodings count only inside WAV or AIFF.
        // MPEG layers report 32 because the reader hands them out as floats.
        const bool pcmContainer = content == AudioContent::wav || content == AudioContent::aiff;

        switch (subtype)
        {
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_U8:   return pcmContainer || content == AudioContent::flac ? 8 : 0;
            case SF_FORMAT_PCM_16:   return pcmContainer || content == AudioContent::flac ? 16 : 0;
            case SF_FORMAT_PCM_24:   return pcmContainer || content == AudioContent::flac ? 24 : 0;
            case SF_FORMAT_PCM_32:
            case SF_FORMAT_FLOAT:    return pcmContainer ? 32 : 0;
            case SF_FORMAT_DOUBLE:   return pcmContainer ? 64 : 0;
            case SF_FORMAT_MPEG_LAYER_I:
            case SF_FORMAT_MPEG_LAYER_II:
            case SF_FORMAT_MPEG_LAYER_III:  return content == AudioContent::mpeg ? 32 : 0;
            default:                 return 0;
        }
    }

    //==============================================================================
    class SndfileReader : public juce::AudioFormatReader
    {
    public:
        SndfileReader (juce::InputStream* stream, SNDFILE* f, const SF_INFO& info, int bits)
            : juce::AudioFormatReader (stream, "Audio file"), file (f)
        {
            sampleRate = (double) info.samplerate;
            numChannels = (unsigned int) info.channels;
            // A negative frame count from libsndfile becomes 0, so every read then returns
            // silence.
            lengthInSamples = juce::jmax ((sf_count_t) 0, info.frames);
            bitsPerSample = (unsigned int) bits;
            usesFloatingPointData = true;

            // Interleaved frames are read in pieces of about 64k samples whatever the channels.
            framesPerPiece = juce::jmax (1, 65536 / (int) numChannels);
            interleaved.allocate ((size_t) framesPerPiece * numChannels, false);
        }

        ~SndfileReader() override
        {
            sf_close (file);
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            // Null destination channels are skipped.
            auto clearDest = [&] (int from, int count)
            {
                for (int ch = 0; ch < numDestChannels; ++ch)
                    if (destChannels[ch] != nullptr)
                        juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[ch]) + from, count);
            };

            for (int done = 0; done < numSamples;)
            {
                const auto frame = startSampleInFile + done;
                const int wanted = juce::jmin (numSamples - done, framesPerPiece);

                // A piece that starts before 0, at or past the end, or where the seek fails is
                // filled with silence of its full length, and reading goes on with the next piece.
                if (frame < 0 || frame >= lengthInSamples || ! seekTo (frame))
                {
                    clearDest (startOffsetInDestBuffer + done, wanted);
                    done += wanted;
                    continue;
                }

                // Never asks beyond lengthInSamples; if the decoder delivers fewer frames, the
                // rest of the piece is cleared below.
                const auto toRead = (sf_count_t) juce::jmin ((juce::int64) wanted, lengthInSamples - frame);
                const auto got = (int) juce::jmax ((sf_count_t) 0, sf_readf_float (file, interleaved, toRead));
                // A read that delivered nothing leaves the position unknown, so the next piece
                // seeks again. Otherwise the position advances by what was read, and a following
                // consecutive piece needs no seek.
                position = got > 0 ? frame + got : -1;

                deinterleave (destChannels, numDestChannels, startOffsetInDestBuffer + done, got);
                clearDest (startOffsetInDestBuffer + done + got, wanted - got);
                done += wanted;
            }

            return true;
        }

        /** Decodes from the start until the decoder has nothing more, whatever the header said. */
        juce::int64 decodeToEnd()
        {
            juce::int64 frames = 0;

            // Starts from frame 0 whatever was read before; -1 tells the caller that the seek
            // failed.
            if (sf_seek (file, 0, SEEK_SET) != 0)
                return -1;

            for (;;)
            {
                const auto got = sf_readf_float (file, interleaved, framesPerPiece);

                if (got <= 0)
                    break;

                frames += got;
            }

            // The decoder now stands at the end, so the next readSamples has to seek.
            position = -1;
            return frames;
        }

    private:
        SNDFILE* const file;
        juce::HeapBlock<float> interleaved;
        int framesPerPiece = 1;
        juce::int64 position = 0;    // where libsndfile stands; -1 when unknown

        bool seekTo (juce::int64 frame)
        {
            if (frame == position)
                return true;

            // sf_seek returns the frame it reached, so any other value counts as a failure and
            // leaves the position unknown.
            position = sf_seek (file, frame, SEEK_SET) == frame ? frame : -1;
            return position == frame;
        }

        void deinterleave (int* const* destChannels, int numDestChannels, int destOffset, int frames)
        {
            const int channels = (int) numChannels;

            for (int ch = 0; ch < numDestChannels; ++ch)
            {
                auto* dest = reinterpret_cast<float*> (destChannels[ch]);

                if (dest == nullptr)
                    continue;

                dest += destOffset;

                // Destination channels beyond the file's own channels get silence.
                if (ch >= channels)
                {
                    juce::FloatVectorOperations::clear (dest, frames);
                    continue;
                }

                const float* source = interleaved + ch;

                for (int i = 0; i < frames; ++i)
                {
                    // Frame i of channel ch sits at i * channels + ch; for example, with 2
                    // channels the third sample of channel 1 is at index 5.
                    const float sample = source[(size_t) i * (size_t) channels];
                    dest[i] = std::isfinite (sample) ? sample : 0.0f;
                }
            }
        }
    };
}

//==============================================================================
SndfileAudioFormat::SndfileAudioFormat()
    : juce::AudioFormat ("Audio file", ".wav .wave .aif .aiff .aifc .flac .ogg .oga .mp3 .mp2")
{
}

namespace
{
    /** A reader that owns the stream, or null (the stream left to the caller) with the reason. */
    juce::AudioFormatReader* openStream (juce::InputStream* stream, AudioContent& content, juce::String& whyNot)
    {
        // Reset first, so a failure never leaves an earlier kind behind.
        content = AudioContent::none;

        if (stream == nullptr)
        {
            whyNot = "no file";
            return nullptr;
        }

        const auto found = identifyAudioContent (*stream);

        if (found == AudioContent::none)
        {
            whyNot = "not in a format the engine reads";
            return nullptr;
        }

        if (found == AudioContent::oggVorbis)
        {
            // On success the Vorbis reader owns the stream; on failure the stream stays with the
            // caller, as on the libsndfile path below.
            auto* reader = openVorbisFile (stream, whyNot);

            if (reader != nullptr)
                content = found;

            return reader;
        }

        SF_INFO info {};
        auto* file = sf_open_virtual (&streamCallbacks, SFM_READ, &info, stream);

        if (file == nullptr)
        {
            // sf_strerror with a null handle describes the error of the last failed open.
            whyNot = juce::String (describe (found)) + " that cannot be read: " + sf_strerror (nullptr);
            return nullptr;
        }

        const int bits = bitsOfEncoding (found, info.format & SF_FORMAT_SUBMASK);

        // The header must confirm the format the first bytes suggested. A mismatch closes the
        // libsndfile handle but leaves the stream with the caller.
        if (! majorFormatMatches (found, info.format & SF_FORMAT_TYPEMASK) || bits == 0
             || info.samplerate <= 0 || info.channels <= 0)
        {
            sf_close (file);
            whyNot = juce::String (describe (found)) + " with an encoding the engine does not read";
            return nullptr;
        }

        content = found;
        // The reader now holds the libsndfile handle, closing it in its destructor, and the stream
        // as the AudioFormatReader's input.
        return new SndfileReader (stream, file, info, bits);
    }
}

std::unique_ptr<juce::AudioFormatReader> SndfileAudioFormat::open (std::unique_ptr<juce::InputStream> stream,
                                                                    AudioContent& content, juce::String& whyNot)
{
    std::unique_ptr<juce::AudioFormatReader> reader (openStream (stream.get(), content, whyNot));

    // Released only after success; on failure the unique_ptr still deletes the stream when it goes
    // out of scope.
    if (reader != nullptr)
        stream.release();

    return reader;
}

juce::AudioFormatReader* SndfileAudioFormat::createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails)
{
    AudioContent content;
    juce::String whyNot;
    auto* reader = openStream (stream, content, whyNot);

    // As AudioFormat's contract asks, the stream is deleted on failure only when the caller says
    // so.
    if (reader == nullptr && deleteStreamIfOpeningFails)
        delete stream;

    return reader;
}

juce::int64 SndfileAudioFormat::countDecodableFrames (juce::AudioFormatReader& reader)
{
    // Readers of this file's type decode themselves; any other reader goes to the Vorbis counter,
    // which returns -1 for anything not its own.
    if (auto* ours = dynamic_cast<SndfileReader*> (&reader))
        return ours->decodeToEnd();

    return countDecodableVorbisFrames (reader);
}

void registerSafeAudioFormats (juce::AudioFormatManager& formats)
{
    // Clearing first leaves this format as the only one, registered as the default too.
    formats.clearFormats();
    formats.registerFormat (new SndfileAudioFormat(), true);
}

} // namespace daw

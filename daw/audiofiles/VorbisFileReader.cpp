/*
 * Reads Ogg Vorbis through libvorbisfile, with callbacks that feed the library from a JUCE stream
 * so it never opens a path. openVorbisFile opens and checks the stream and wraps it in a
 * VorbisReader. The reader tracks the decoder's frame position so consecutive reads need no seek,
 * and copies planar float output into the caller's channels. It stops at the end of the stream or
 * where a chained link changes channel count or rate, and clears whatever a request did not
 * decode.
 */
#include "daw/audiofiles/VorbisFileReader.h"

#include <vorbis/vorbisfile.h>

#include <climits>
#include <cmath>

namespace daw
{

namespace
{
    size_t streamRead (void* dest, size_t size, size_t count, void* user)
    {
        const auto bytes = juce::jmin (size * count, (size_t) INT_MAX);
        // Follows fread's contract of returning whole items, so the byte count is divided by size;
        // a zero size returns 0 instead of dividing by zero.
        return size == 0 ? 0 : (size_t) static_cast<juce::InputStream*> (user)->read (dest, (int) bytes) / size;
    }

    int streamSeek (void* user, ogg_int64_t offset, int whence)
    {
        auto* stream = static_cast<juce::InputStream*> (user);
        const auto base = whence == SEEK_CUR ? stream->getPosition()
                        : whence == SEEK_END ? stream->getTotalLength()
                                             : 0;
        // Returns 0 when the stream accepts the position and -1 when it does not, as fseek does.
        return stream->setPosition (base + offset) ? 0 : -1;
    }

    long streamTell (void* user)
    {
        return (long) static_cast<juce::InputStream*> (user)->getPosition();
    }

    // No close callback is given: the stream is released with the reader, not by libvorbisfile.
    const ov_callbacks streamCallbacks { streamRead, streamSeek, nullptr, streamTell };

    class VorbisReader : public juce::AudioFormatReader
    {
    public:
        VorbisReader (juce::InputStream* stream, std::unique_ptr<OggVorbis_File> f, const vorbis_info& info)
            : juce::AudioFormatReader (stream, "Audio file"), file (std::move (f))
        {
            sampleRate = (double) info.rate;
            numChannels = (unsigned int) info.channels;
            // ov_pcm_total with link -1 is the length of the whole stream; its negative error
            // codes become 0.
            lengthInSamples = juce::jmax ((ogg_int64_t) 0, ov_pcm_total (file.get(), -1));
            bitsPerSample = 32;
            usesFloatingPointData = true;
        }

        ~VorbisReader() override
        {
            ov_clear (file.get());
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            int done = 0;

            // A start before 0 or at or past the end, or a failed seek, decodes nothing: done
            // stays 0 and the clearing below fills the whole request.
            if (startSampleInFile >= 0 && startSampleInFile < lengthInSamples && seekTo (startSampleInFile))
            {
                while (done < numSamples)
                {
                    float** pcm = nullptr;
                    int link = 0;
                    // ov_read_float may deliver fewer frames than asked, so the loop repeats; each
                    // request is capped so decoding never runs past lengthInSamples.
                    const auto wanted = (int) juce::jmin ((juce::int64) (numSamples - done), lengthInSamples - position);
                    const auto got = wanted > 0 ? ov_read_float (file.get(), &pcm, wanted, &link) : 0;

                    if (got == OV_HOLE)
                        continue;   // a gap in the data: decoding goes on after it

                    // An error, the end of the data or a link that no longer matches leaves the
                    // decoder's place unknown, so the next read seeks again.
                    if (got <= 0 || ! linkMatches (link))
                    {
                        position = -1;
                        break;
                    }

                    copyOut (pcm, (int) got, destChannels, numDestChannels, startOffsetInDestBuffer + done);
                    done += (int) got;
                    position += got;
                }
            }

            // Clears from where decoding stopped to the end of the request, so short reads and
            // out-of-range starts both give silence.
            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destChannels[ch] != nullptr)
                    juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer + done,
                                                        numSamples - done);

            return true;
        }

        juce::int64 decodeToEnd()
        {
            // ov_pcm_seek returns 0 on success; anything else becomes -1 for the caller.
            if (ov_pcm_seek (file.get(), 0) != 0)
                return -1;

            juce::int64 frames = 0;

            for (;;)
            {
                float** pcm = nullptr;
                int link = 0;
                // 65536 is only an upper bound on the frames delivered by one call.
                const auto got = ov_read_float (file.get(), &pcm, 65536, &link);

                if (got == OV_HOLE)
                    continue;

                if (got <= 0 || ! linkMatches (link))
                    break;

                frames += got;
            }

            // The decoder now stands at the end, so the next readSamples has to seek.
            position = -1;
            return frames;
        }

    private:
        std::unique_ptr<OggVorbis_File> file;
        juce::int64 position = 0;   // where the decoder stands; -1 when unknown

        bool seekTo (juce::int64 frame)
        {
            if (frame == position)
                return true;

            // Lands on the exact frame; a failure leaves the position unknown.
            position = ov_pcm_seek (file.get(), frame) == 0 ? frame : -1;
            return position == frame;
        }

        /** A chained stream whose next link has other channels or another rate ends here. */
        bool linkMatches (int link)
        {
            const auto* info = ov_info (file.get(), link);
            // Example: in a chained file whose first link is 44100 Hz stereo and whose second is
            // 48000 Hz stereo, reading ends with the first link.
            return info != nullptr && info->channels == (int) numChannels && (double) info->rate == sampleRate;
        }

        void copyOut (float** pcm, int frames, int* const* destChannels, int numDestChannels, int offset)
        {
            for (int ch = 0; ch < numDestChannels; ++ch)
            {
                auto* dest = reinterpret_cast<float*> (destChannels[ch]);

                if (dest == nullptr)
                    continue;

                dest += offset;

                if (ch >= (int) numChannels)
                {
                    juce::FloatVectorOperations::clear (dest, frames);
                    continue;
                }

                for (int i = 0; i < frames; ++i)
                    dest[i] = std::isfinite (pcm[ch][i]) ? pcm[ch][i] : 0.0f;
            }
        }
    };
}

juce::AudioFormatReader* openVorbisFile (juce::InputStream* stream, juce::String& whyNot)
{
    auto file = std::make_unique<OggVorbis_File>();
    // Rewinds, so libvorbisfile sees the stream from its first byte whatever was read from it
    // before.
    stream->setPosition (0);

    // On failure the reader is never made, and the stream stays with the caller.
    if (ov_open_callbacks (stream, file.get(), nullptr, 0, streamCallbacks) != 0)
    {
        whyNot = "Ogg Vorbis that cannot be read";
        return nullptr;
    }

    const auto* info = ov_info (file.get(), -1);

    // An unseekable stream is refused, because readSamples seeks to any frame and the length comes
    // from ov_pcm_total.
    if (info == nullptr || info->channels <= 0 || info->rate <= 0 || ov_seekable (file.get()) == 0)
    {
        ov_clear (file.get());
        whyNot = "Ogg Vorbis that cannot be read";
        return nullptr;
    }

    // The reader now owns the stream and the libvorbisfile state, and clears that state in its
    // destructor.
    return new VorbisReader (stream, std::move (file), *info);
}

juce::int64 countDecodableVorbisFrames (juce::AudioFormatReader& reader)
{
    auto* ours = dynamic_cast<VorbisReader*> (&reader);
    return ours != nullptr ? ours->decodeToEnd() : -1;
}

} // namespace daw

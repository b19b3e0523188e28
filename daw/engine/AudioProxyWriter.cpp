#include "daw/engine/AudioProxyWriter.h"

namespace daw
{

namespace
{
    constexpr int framesPerPiece = 16384;

    /** Converts a reader's audio piece by piece with Lagrange interpolation (the quality new clips
        use), sample-aligned: output frame k is the source at time k / destRate, with no delay. */
    class PieceResampler
    {
    public:
        PieceResampler (juce::AudioFormatReader& r, int channels, double destRate)
            : reader (r), numChannels (channels), ratio (r.sampleRate / destRate),
              input (channels, (int) std::ceil (framesPerPiece * ratio) + 16),
              interpolators ((size_t) channels)
        {
            input.clear();

            // The interpolator answers two source frames late; feeding it the first two frames at
            // a ratio of one takes that delay out.
            topUp (latencyFrames);
            float dummy[latencyFrames];

            for (int ch = 0; ch < numChannels; ++ch)
                interpolators[(size_t) ch].process (1.0, input.getReadPointer (ch), dummy, latencyFrames);

            consume (latencyFrames);
        }

        void process (juce::AudioBuffer<float>& out, int numFrames)
        {
            topUp ((int) std::ceil (numFrames * ratio) + 4);
            int used = 0;

            for (int ch = 0; ch < numChannels; ++ch)
                used = interpolators[(size_t) ch].process (ratio, input.getReadPointer (ch), out.getWritePointer (ch), numFrames);

            consume (used);
        }

    private:
        static constexpr int latencyFrames = 2;

        juce::AudioFormatReader& reader;
        const int numChannels;
        const double ratio;
        juce::AudioBuffer<float> input;
        int inputFrames = 0;                // frames waiting in the input buffer
        juce::int64 nextSourceFrame = 0;
        std::vector<juce::LagrangeInterpolator> interpolators;

        void topUp (int wanted)
        {
            wanted = juce::jmin (wanted, input.getNumSamples());

            if (inputFrames >= wanted)
                return;

            const int toRead = wanted - inputFrames;
            float* destinations[2] = {};

            for (int ch = 0; ch < numChannels; ++ch)
                destinations[ch] = input.getWritePointer (ch) + inputFrames;

            // Beyond the end the reader gives silence, which is what the tail needs.
            reader.read (destinations, numChannels, nextSourceFrame, toRead);

            inputFrames += toRead;
            nextSourceFrame += toRead;
        }

        void consume (int frames)
        {
            frames = juce::jmin (frames, inputFrames);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto* data = input.getWritePointer (ch);
                std::memmove (data, data + frames, sizeof (float) * (size_t) (inputFrames - frames));
            }

            inputFrames -= frames;
        }
    };
}

juce::int64 convertedLength (juce::int64 numSourceFrames, double sourceRate, double destRate)
{
    if (std::abs (sourceRate - destRate) < 1.0e-6)
        return numSourceFrames;

    return (juce::int64) std::ceil ((double) numSourceFrames * destRate / sourceRate);
}

bool writeAudioProxy (juce::AudioFormatReader& source, const juce::File& target, double sampleRate)
{
    if (source.sampleRate <= 0 || sampleRate <= 0 || source.lengthInSamples < 0)
        return false;

    const int numChannels = (int) juce::jlimit (1u, 2u, source.numChannels);
    const auto totalFrames = convertedLength (source.lengthInSamples, source.sampleRate, sampleRate);
    const bool sameRate = std::abs (source.sampleRate - sampleRate) < 1.0e-6;

    // Written beside the target under a name nobody reads, renamed only once complete.
    target.getParentDirectory().createDirectory();
    const auto partial = target.getSiblingFile (target.getFileName() + "."
                                                + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".partial");
    partial.deleteFile();

    bool ok = true;

    {
        juce::WavAudioFormat wav;
        auto stream = partial.createOutputStream();

        if (stream == nullptr)
            return false;

        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                                                              32, {}, 0));
        if (writer == nullptr)
        {
            stream.reset();
            partial.deleteFile();
            return false;
        }

        stream.release();   // the writer owns it now

        std::unique_ptr<PieceResampler> resampler;

        if (! sameRate)
            resampler = std::make_unique<PieceResampler> (source, numChannels, sampleRate);

        juce::AudioBuffer<float> piece (numChannels, framesPerPiece);

        for (juce::int64 done = 0; ok && done < totalFrames; done += framesPerPiece)
        {
            const int n = (int) juce::jmin ((juce::int64) framesPerPiece, totalFrames - done);

            if (resampler != nullptr)
                resampler->process (piece, n);
            else
                ok = source.read (piece.getArrayOfWritePointers(), numChannels, done, n);

            ok = ok && writer->writeFromAudioSampleBuffer (piece, 0, n);
        }

        ok = ok && writer->flush();
    }

    if (ok && partial.getSize() > 0 && partial.moveFileTo (target))
        return true;

    partial.deleteFile();
    return false;
}

} // namespace daw

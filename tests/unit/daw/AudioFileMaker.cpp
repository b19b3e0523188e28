/*
 * Builds test signals and writes them to disk: cosines whose channels differ in level, a ramp
 * whose every sample encodes its own frame index, and files written through a JUCE format's writer
 * or, for MP3, by the lame encoder fed a temporary 16-bit WAV.
 */
#include "AudioFileMaker.h"

namespace daw::test
{

juce::AudioBuffer<float> makeCosines (int numChannels, double sampleRate, double hz, double seconds)
{
    // The length is rounded, not truncated: 44100 Hz for 0.1 s gives 4410 frames.
    juce::AudioBuffer<float> buffer (numChannels, (int) std::llround (sampleRate * seconds));

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (float) (0.5 / (ch + 1) * std::cos (juce::MathConstants<double>::twoPi * hz * i / sampleRate)));

    return buffer;
}

float rampValue (juce::int64 frame)
{
    // Frame 0 gives 1/1048576, so no frame reads as zero, and each frame adds the same step;
    // frames below 1048575 stay under 1.0.
    return (float) ((double) (frame + 1) / 1048576.0);
}

juce::AudioBuffer<float> makeRamp (int numFrames)
{
    juce::AudioBuffer<float> buffer (1, numFrames);

    for (int i = 0; i < numFrames; ++i)
        buffer.setSample (0, i, rampValue (i));

    return buffer;
}

bool writeAudioFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& buffer,
                     double sampleRate, int bits, const juce::AudioChannelSet& layout, int quality)
{
    // Deleted first because a JUCE file output stream appends to a file that already exists.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (layout.size() > 0)
        writer.reset (format.createWriterFor (stream.get(), sampleRate, layout, bits, {}, quality));
    else
        writer.reset (format.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), bits, {}, quality));

    if (writer == nullptr)
        return false;

    // Released only once the writer exists, because the writer then owns the stream; on failure
    // the unique_ptr still deletes it. The writer is destroyed on return, which finishes the file.
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

bool writeMp3File (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const juce::File lame ("/usr/bin/lame");
    const auto wav = file.withFileExtension (".source.wav");
    juce::WavAudioFormat format;

    if (! lame.existsAsFile() || ! writeAudioFile (format, wav, buffer, sampleRate, 16))
        return false;

    juce::ChildProcess process;
    const bool ok = process.start (juce::StringArray { lame.getFullPathName(), "--quiet", "-b", "192",
                                                       wav.getFullPathName(), file.getFullPathName() })
                 && process.waitForProcessToFinish (30000) && process.getExitCode() == 0;
    // The temporary WAV goes whether or not lame succeeded.
    wav.deleteFile();
    return ok && file.existsAsFile();
}

} // namespace daw::test

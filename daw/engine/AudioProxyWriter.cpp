#include "daw/engine/AudioProxyWriter.h"
#include "daw/StopOnFailureOutputStream.h"

namespace daw
{

namespace
{
    juce::File partialFileFor (const juce::File& target)
    {
        return target.getSiblingFile (target.getFileName() + "."
                                      + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".partial");
    }
}

ProxyFileWriter::ProxyFileWriter (const juce::File& t, double sampleRate, int numChannels)
    : target (t), partial (partialFileFor (t))
{
    // Written beside the target under a name nobody reads, renamed only once complete.
    target.getParentDirectory().createDirectory();
    partial.deleteFile();

    // A stream that sees every failed write, even the last ones, flushed only when it closes.
    auto stream = std::make_unique<StopOnFailureOutputStream> (partial, streamFailed);

    if (! stream->openedOk())
        return;

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));

    if (writer != nullptr)
        stream.release();   // the writer owns it now
}

ProxyFileWriter::~ProxyFileWriter()
{
    writer.reset();

    if (! completed)
        partial.deleteFile();
}

bool ProxyFileWriter::write (const juce::AudioBuffer<float>& buffer, int numFrames)
{
    failed = failed || writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, 0, numFrames);
    return ! failed;
}

bool ProxyFileWriter::complete()
{
    if (writer == nullptr || failed)
        return false;

    writer.reset();    // writes the header and closes the file
    completed = ! streamFailed.load() && partial.getSize() > 0 && partial.moveFileTo (target);
    return completed;
}

} // namespace daw

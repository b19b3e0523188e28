#pragma once

#include "daw/engine/SharedThumbnailCache.h"

namespace daw
{

/** The waveforms of files being recorded: one shared thumbnail per file, fed with each block as
    the recording writes it, so that views can draw a take while it grows. */
class RecordingThumbnailManager
{
public:
    explicit RecordingThumbnailManager (juce::AudioFormatManager&);
    ~RecordingThumbnailManager();

    struct Thumbnail : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<Thumbnail>;

        Thumbnail (juce::AudioFormatManager&, const juce::File&);

        /** Starts an empty waveform for a new take. Message thread, before any block arrives. */
        void startTake (int numChannels, double sampleRate, double punchInTime);

        /** Appends samples in file order. Called on the recording's writer thread, never on the
            audio thread (the waveform locks and allocates). */
        void addBlock (const juce::AudioBuffer<float>&, int startInBuffer, int numSamples);

        const juce::File file;
        /** Edit seconds at which the file's first sample was recorded. */
        std::atomic<double> punchInTime { 0.0 };

    private:
        juce::SharedResourcePointer<SharedThumbnailCache> sharedCache;

    public:
        juce::AudioThumbnail thumb;

    private:
        std::atomic<juce::int64> samplesAdded { 0 };
    };

    /** The thumbnail of the file, made when there is none. Message thread. */
    Thumbnail::Ptr getThumbnailFor (const juce::File&);

private:
    juce::AudioFormatManager& formatManager;
    juce::ReferenceCountedArray<Thumbnail> thumbnails;

    JUCE_DECLARE_NON_COPYABLE (RecordingThumbnailManager)
};

} // namespace daw

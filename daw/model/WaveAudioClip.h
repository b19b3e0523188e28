#pragma once

#include "daw/model/Clip.h"
#include "daw/model/AudioFile.h"

namespace daw
{

/** An audio clip ("AUDIOCLIP") playing a file from its offset. */
class AudioClipBase : public Clip
{
public:
    AudioClipBase (ClipTrack&, const juce::ValueTree&);

    juce::Colour getDefaultColour() const override   { return juce::Colours::red; }

    /** The "source" path: absolute, or relative to the edit file's folder. */
    juce::File getSourceFile() const;
    AudioFile getAudioFile() const;

    void setUsesProxy (bool canUseProxy)   { state.setProperty ("proxyAllowed", canUseProxy, nullptr); }
    bool canUseProxy() const               { return state.getProperty ("proxyAllowed", true); }

    /** dB, -100..24. */
    float getGainDB() const;
    void setGainDB (float);
    /** -1..1; values within 0.01 of the centre snap to it. */
    float getPan() const;
    void setPan (float);
};

class WaveAudioClip : public AudioClipBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WaveAudioClip>;
    using AudioClipBase::AudioClipBase;
};

} // namespace daw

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

    /** Clips here always play their source file (no takes): as it is, or through a proxy. */
    bool usesSourceFile() const            { return true; }
    bool hasAnyTakes() const               { return false; }
    bool isShowingTakes() const            { return state.getProperty ("showingTakes", false); }
    juce::File getOriginalFile() const     { return getSourceFile(); }

    /** True when the clip plays a time-stretched proxy of its file: it changes its pitch
        ("transpose" and "pitchChange"), follows the edit's tempo ("autoTempo", with the source's
        tempo in its loop information) or plays backwards ("isReversed"). */
    bool usesTimeStretchedProxy() const;
    /** What plays: the proxy (at the device's rate, started now if it was not; there once it is
        made), or else the source. */
    AudioFile getPlaybackFile() const;

    /** Semitones up: "transpose" plus "pitchChange". */
    double getPitchChangeSemitones() const;
    bool getIsReversed() const             { return state.getProperty ("isReversed", false); }
    bool getAutoTempo() const              { return state.getProperty ("autoTempo", false); }
    /** The source's own tempo from the loop information: its "bpm", or else its "numBeats" over
        the source's length; 0 when neither is known. */
    double getSourceBpm (double sourceSeconds) const;
    /** True when the clip follows the edit's tempo: "autoTempo" with a known source tempo. */
    bool followsTempo() const;

    /** Seconds of the source file (0 when it cannot be read). */
    double getSourceLength() const         { return getAudioFile().getLength(); }
    /** How long the clip can be: the source after the offset, or unlimited when looping. */
    double getMaximumLength() const;

    double getSpeedRatio() const           { return state.getProperty ("speed", 1.0); }
    /** The speed the clip plays its source at (a faster one sounds higher): "speed", held to
        0.01..100 (anything else plays at 1). */
    double getPlaybackSpeed() const;
    double getLoopLength() const           { return juce::jmax (0.0, (double) state.getProperty ("loopLength", 0.0)); }
    bool isLooping() const                 { return getLoopLength() > 0.0 || (double) state.getProperty ("loopLengthBeats", 0.0) > 0.0; }

    /** The source range a looping clip repeats, in seconds of the source: "loopStart" and
        "loopLength", or else "loopStartBeats" and "loopLengthBeats" taken at the edit's tempo from
        the clip's content start. Empty when the clip does not loop. */
    juce::Range<double> getLoopRange() const;
    void setLoopRange (juce::Range<double> sourceSeconds);

    /** "fadeIn" and "fadeOut" in seconds, scaled down together so that they never add up to more
        than the clip's length. */
    std::pair<double, double> getFadeLengths() const;
    void setFadeIn (double seconds)        { state.setProperty ("fadeIn", juce::jmax (0.0, seconds), nullptr); }
    void setFadeOut (double seconds)       { state.setProperty ("fadeOut", juce::jmax (0.0, seconds), nullptr); }

    /** The "channels" setting: "l" or "r" plays one side only. */
    bool isLeftChannelActive() const       { return state.getProperty ("channels", "").toString() != "r"; }
    bool isRightChannelActive() const      { return state.getProperty ("channels", "").toString() != "l"; }

    juce::ValueTree getLoopInfoState() const;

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

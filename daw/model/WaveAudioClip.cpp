#include "daw/model/WaveAudioClip.h"
#include "daw/model/ClipTrack.h"
#include "daw/model/Edit.h"

namespace daw
{

AudioClipBase::AudioClipBase (ClipTrack& t, const juce::ValueTree& v) : Clip (t, v) {}

juce::File AudioClipBase::getSourceFile() const
{
    const auto source = state.getProperty ("source").toString();

    if (source.isEmpty())
        return {};

    if (edit.filePathResolver)
        return edit.filePathResolver (source);

    if (juce::File::isAbsolutePath (source))
        return juce::File (source);

    return edit.getEditFile().getParentDirectory().getChildFile (source);
}

AudioFile AudioClipBase::getAudioFile() const
{
    return AudioFile (edit.engine, getSourceFile());
}

double AudioClipBase::getMaximumLength() const
{
    if (isLooping())
        return Edit::maximumLength;

    return juce::jmax (0.0, getSourceLength() / juce::jmax (0.01, getSpeedRatio()) - getPosition().offset);
}

juce::ValueTree AudioClipBase::getLoopInfoState() const
{
    auto loopInfo = state.getChildWithName ("LOOPINFO");

    if (! loopInfo.isValid())
    {
        loopInfo = juce::ValueTree ("LOOPINFO");
        auto clipState = state;    // another handle on the same tree
        clipState.appendChild (loopInfo, nullptr);
    }

    return loopInfo;
}

float AudioClipBase::getGainDB() const   { return juce::jlimit (-100.0f, 24.0f, (float) state.getProperty ("gain", 0.0f)); }
void AudioClipBase::setGainDB (float db) { state.setProperty ("gain", juce::jlimit (-100.0f, 24.0f, db), nullptr); }
float AudioClipBase::getPan() const      { return juce::jlimit (-1.0f, 1.0f, (float) state.getProperty ("pan", 0.0f)); }

void AudioClipBase::setPan (float pan)
{
    if (std::abs (pan) < 0.01f)
        pan = 0.0f;

    state.setProperty ("pan", juce::jlimit (-1.0f, 1.0f, pan), nullptr);
}

} // namespace daw

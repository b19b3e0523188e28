/*
 * AudioClipBase reads a clip's audio settings from its ValueTree, clamping each stored value to a
 * usable range. It resolves the source file and derives the maximum length and fades from the
 * clip's position. The loop range is stored either in seconds or in beats; a beat loop is
 * converted through the edit's tempo sequence. The playback file is a time-stretched proxy when
 * pitch, reversal or tempo-following need one, and otherwise the source file.
 */
#include "daw/model/WaveAudioClip.h"
#include "daw/model/ClipStretching.h"
#include "daw/model/ClipTrack.h"
#include "daw/model/Edit.h"
#include "daw/engine/AudioFileCache.h"

namespace daw
{

AudioClipBase::AudioClipBase (ClipTrack& t, const juce::ValueTree& v) : Clip (t, v) {}

juce::File AudioClipBase::getSourceFile() const
{
    const auto source = state.getProperty ("source").toString();

    if (source.isEmpty())
        return {};

    // A file is resolved through the edit's resolver when one is set, else as an absolute path,
    // else relative to the edit file's folder.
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

    // A 10 s source at speed 2 with offset 1 gives 4 s; the speed floor of 0.01 avoids dividing by
    // zero.
    return juce::jmax (0.0, getSourceLength() / juce::jmax (0.01, getSpeedRatio()) - getPosition().offset);
}

juce::Range<double> AudioClipBase::getLoopRange() const
{
    // A loop in seconds takes precedence over a loop in beats.
    if (const auto length = getLoopLength(); length > 0.0)
    {
        const auto start = juce::jmax (0.0, (double) state.getProperty ("loopStart", 0.0));
        return { start, start + length };
    }

    const auto lengthBeats = (double) state.getProperty ("loopLengthBeats", 0.0);

    // Written as a negation so that NaN also counts as no loop.
    if (! (lengthBeats > 0.0))
        return {};

    const auto startBeats = juce::jmax (0.0, (double) state.getProperty ("loopStartBeats", 0.0));
    const auto& tempo = edit.tempoSequence.getInternalSequence();
    const auto contentStart = getContentStartTime().inSeconds();
    // At a steady 120 bpm, a content start of 2 s is beat 4; loopStartBeats 2 and loopLengthBeats
    // 4 then give beats 6 to 10, which is 3 s to 5 s, or {1, 3} from the content start.
    const auto contentStartBeats = tempo.toBeats (contentStart);
    return { tempo.toTime (contentStartBeats + startBeats) - contentStart,
             tempo.toTime (contentStartBeats + startBeats + lengthBeats) - contentStart };
}

void AudioClipBase::setLoopRange (juce::Range<double> range)
{
    state.setProperty ("loopStart", juce::jmax (0.0, range.getStart()), nullptr);
    state.setProperty ("loopLength", juce::jmax (0.0, range.getLength()), nullptr);
    // Drops the beat loop so that only the seconds just stored describe the loop.
    state.removeProperty ("loopStartBeats", nullptr);
    state.removeProperty ("loopLengthBeats", nullptr);
}

std::pair<double, double> AudioClipBase::getFadeLengths() const
{
    auto in = juce::jmax (0.0, (double) state.getProperty ("fadeIn", 0.0));
    auto out = juce::jmax (0.0, (double) state.getProperty ("fadeOut", 0.0));
    const auto length = getPosition().getLength().inSeconds();

    // Shrinks both fades in proportion: fades of 3 and 1 on a 2 s clip become 1.5 and 0.5. The
    // second test avoids dividing by zero.
    if (in + out > length && in + out > 0.0)
    {
        const auto scale = juce::jmax (0.0, length) / (in + out);
        in *= scale;
        out *= scale;
    }

    return { in, out };
}

juce::ValueTree AudioClipBase::getLoopInfoState() const
{
    auto loopInfo = state.getChildWithName ("LOOPINFO");

    if (! loopInfo.isValid())
    {
        loopInfo = juce::ValueTree ("LOOPINFO");
        // The method is const, so a copied handle is needed to call appendChild; the child still
        // lands in the clip's shared tree.
        auto clipState = state;    // another handle on the same tree
        clipState.appendChild (loopInfo, nullptr);
    }

    return loopInfo;
}

double AudioClipBase::getPlaybackSpeed() const
{
    const auto speed = getSpeedRatio();
    // A speed that is not finite or not above zero plays at 1; any other is held to 0.01 to 100.
    return std::isfinite (speed) && speed > 0.0 ? juce::jlimit (0.01, 100.0, speed) : 1.0;
}

double AudioClipBase::getPitchChangeSemitones() const
{
    const auto semitones = (double) state.getProperty ("transpose", 0.0) + (double) state.getProperty ("pitchChange", 0.0);
    // Transpose and pitch change add up and are held to plus or minus 48 semitones.
    return std::isfinite (semitones) ? juce::jlimit (-48.0, 48.0, semitones) : 0.0;
}

double AudioClipBase::getSourceBpm (double sourceSeconds) const
{
    const auto loopInfo = state.getChildWithName ("LOOPINFO");
    // Without a LOOPINFO child the tree is invalid and the default of 0 comes back.
    const auto bpm = (double) loopInfo.getProperty ("bpm", 0.0);

    if (std::isfinite (bpm) && bpm > 0.0)
        return bpm;

    const auto beats = (double) loopInfo.getProperty ("numBeats", 0.0);

    // A loop of 8 beats over 4 s gives 120 bpm.
    if (std::isfinite (beats) && beats > 0.0 && sourceSeconds > 0.0)
        return beats * 60.0 / sourceSeconds;

    return 0.0;
}

bool AudioClipBase::followsTempo() const
{
    if (! getAutoTempo())
        return false;

    const auto loopInfo = state.getChildWithName ("LOOPINFO");
    return (double) loopInfo.getProperty ("bpm", 0.0) > 0.0 || (double) loopInfo.getProperty ("numBeats", 0.0) > 0.0;
}

bool AudioClipBase::usesTimeStretchedProxy() const
{
    return getPitchChangeSemitones() != 0.0 || getIsReversed() || followsTempo();
}

AudioFile AudioClipBase::getPlaybackFile() const
{
    // Falls back to the source file when no stretched proxy is returned.
    if (usesTimeStretchedProxy())
        if (auto proxy = getStretchedProxy (*this))
            return AudioFile (edit.engine, proxy->file);

    return getAudioFile();
}

float AudioClipBase::getGainDB() const   { return juce::jlimit (-100.0f, 24.0f, (float) state.getProperty ("gain", 0.0f)); }
void AudioClipBase::setGainDB (float db) { state.setProperty ("gain", juce::jlimit (-100.0f, 24.0f, db), nullptr); }
float AudioClipBase::getPan() const      { return juce::jlimit (-1.0f, 1.0f, (float) state.getProperty ("pan", 0.0f)); }

void AudioClipBase::setPan (float pan)
{
    // A pan within 0.01 of centre snaps to exactly centre.
    if (std::abs (pan) < 0.01f)
        pan = 0.0f;

    state.setProperty ("pan", juce::jlimit (-1.0f, 1.0f, pan), nullptr);
}

} // namespace daw

/*
 * Draws a wave clip's waveform over the base clip drawing, using a thumbnail that is built or
 * re-pointed by refreshThumbnail. paint passes the content area to paintWaveform, which limits the
 * drawing to the part of the clip inside the parent row and turns that pixel span into times from
 * the clip's start. It maps those times into the source file unless a time-stretched proxy is
 * used, and paintChannels draws one or two channels scaled by the clip's gain and pan. A press
 * selects only this clip, and with Alt also logs the lines from describe.
 */
#include "app/views/AudioClipComponent.h"

AudioClipComponent::AudioClipComponent (EditViewState& vs, daw::Clip::Ptr c)
    : ClipComponent (vs, std::move (c))
{
    // A clip that is not a wave clip, or whose file is not valid, leaves the thumbnail null, and
    // paint then draws no waveform.
    refreshThumbnail();
}

AudioClipComponent::~AudioClipComponent() = default;

daw::WaveAudioClip* AudioClipComponent::getWaveAudioClip() const
{
    return dynamic_cast<daw::WaveAudioClip*> (clip.get());
}

void AudioClipComponent::refreshThumbnail()
{
    auto* wave = getWaveAudioClip();

    if (wave == nullptr)
        return;

    const auto audioFile = wave->getAudioFile();

    // A source file that went missing keeps whatever is shown.
    if (! audioFile.getFile().existsAsFile() && wave->usesSourceFile())
        return;

    if (! audioFile.isValid())
    {
        waveThumbnail.reset();
        return;
    }

    // When the clip has takes and shows them, the thumbnail reads the clip's own audio file;
    // otherwise it reads the file the clip plays back.
    const auto shown = wave->hasAnyTakes() && wave->isShowingTakes() ? audioFile : wave->getPlaybackFile();

    // An existing thumbnail is pointed at the new file instead of being replaced.
    if (waveThumbnail != nullptr)
        waveThumbnail->setNewFile (shown);
    else
        waveThumbnail = std::make_unique<daw::SmartThumbnail> (clip->edit.engine, shown, *this, &clip->edit);
}

void AudioClipComponent::paint (juce::Graphics& g)
{
    ClipComponent::paint (g);

    if (viewState.drawWaveforms && waveThumbnail != nullptr)
    {
        const auto content = getContentArea();
        paintWaveform (g, juce::Colours::black.withAlpha (0.5f), 0, getWidth(), content.getY(), content.getHeight(), 0);
    }
}

void AudioClipComponent::paintWaveform (juce::Graphics& g, juce::Colour colour, int left, int right,
                                        int top, int height, int xOffset)
{
    auto* wave = getWaveAudioClip();

    if (wave == nullptr)
        return;

    // Decibels to a linear factor, e.g. -6 dB gives 10^-0.3, about 0.5, and 0 dB gives 1.
    const auto gain = std::pow (10.0f, wave->getGainDB() * 0.05f);
    // A mono thumbnail ignores pan. Otherwise, with gain 1 and pan 0.5, the left channel is drawn
    // at 0.5 and the right at 1.5.
    const auto pan = waveThumbnail->getNumChannels() == 1 ? 0.0f : wave->getPan();
    const auto leftGain = gain - pan * gain;
    const auto rightGain = gain + pan * gain;

    // Only the part of the clip inside the lane is drawn, with the clip's own times for it: a
    // clip reaching far past either edge costs no more than the lane's width, and the waveform
    // stays under its clip whatever range the view shows.
    auto* row = getParentComponent();

    if (row == nullptr)
        return;

    // -getX() is the row's left edge in this component's coordinates. For a clip 1000 px wide at x
    // = -300 in an 800 px row, drawing runs from 300 to 1000, which is row x 0 to 700.
    const auto drawLeft = juce::jmax (left, -getX());
    const auto drawRight = juce::jmin (right, row->getWidth() - getX());

    if (drawRight <= drawLeft)
        return;

    const auto clipStart = clip->getPosition().getStart().inSeconds();
    // Row x is converted to edit seconds, then the clip's start is subtracted, giving times
    // measured from the clip's start.
    const auto time = daw::TimeRange::between (viewState.xToSeconds (getX() + drawLeft, row->getWidth()) - clipStart,
                                               viewState.xToSeconds (getX() + drawRight, row->getWidth()) - clipStart);
    const juce::Rectangle<int> area (drawLeft + xOffset, top, drawRight - drawLeft, height);

    g.setColour (colour);

    // With a proxy, the clip-relative times are used as they are, and nothing is drawn while the
    // thumbnail is out of date. A looping clip without a proxy draws no waveform.
    if (wave->usesTimeStretchedProxy())
    {
        if (! waveThumbnail->isOutOfDate())
            paintChannels (g, area, time, leftGain, rightGain);
    }
    else if (wave->getLoopLength() == 0.0)
    {
        // Into the source file: past the clip's offset, at its speed.
        const auto offset = clip->getPosition().getOffset();
        const auto speed = wave->getSpeedRatio();
        // For example, an offset of 2 s, speed 1.5 and times 0 to 4 s read source seconds 3 to 9.
        paintChannels (g, area, daw::TimeRange::between ((time.start + offset) * speed, (time.end + offset) * speed),
                       leftGain, rightGain);
    }
}

void AudioClipComponent::paintChannels (juce::Graphics& g, juce::Rectangle<int> area, daw::TimeRange time,
                                        float leftGain, float rightGain)
{
    auto* wave = getWaveAudioClip();
    const bool left = wave->isLeftChannelActive();
    const bool right = wave->isRightChannelActive();

    // A mono thumbnail with both channels active falls through to the next branch and draws
    // channel 0 over the whole area. When neither channel is active, nothing is drawn.
    if (left && right && waveThumbnail->getNumChannels() > 1)
    {
        // removeFromTop shrinks area, so channel 1 gets what is left. A 31 px area splits into 15
        // px on top and 16 px below.
        waveThumbnail->drawChannel (g, area.removeFromTop (area.getHeight() / 2), time, 0, leftGain);
        waveThumbnail->drawChannel (g, area, time, 1, rightGain);
    }
    else if (left)
    {
        waveThumbnail->drawChannel (g, area, time, 0, leftGain);
    }
    else if (right)
    {
        waveThumbnail->drawChannel (g, area, time, 1, rightGain);
    }
}

//==============================================================================
juce::StringArray AudioClipComponent::describe (daw::WaveAudioClip& wave)
{
    // Each line is written to the log on Alt-click; the last two dump the loop info and the clip's
    // whole state as XML.
    const auto audioFile = wave.getAudioFile();

    juce::StringArray lines;
    lines.add ("Audio clip original file: " + wave.getOriginalFile().getFullPathName());
    lines.add ("Audio clip file: " + audioFile.getFile().getFileName());
    lines.add ("juce::File length: " + juce::String (audioFile.getLength()));
    lines.add ("getMaximumLength: " + juce::String (wave.getMaximumLength()));
    lines.add ("getSourceLength: " + juce::String (wave.getSourceLength()));
    lines.add ("loop info:" + wave.getLoopInfoState().toXmlString());
    lines.add ("state:" + wave.state.toXmlString());
    return lines;
}

void AudioClipComponent::mouseDown (const juce::MouseEvent& e)
{
    viewState.selectionManager.selectOnly (clip.get());

    if (e.mods.isAltDown())
        if (auto* wave = getWaveAudioClip())
            for (auto& line : describe (*wave))
                juce::Logger::writeToLog (line);
}

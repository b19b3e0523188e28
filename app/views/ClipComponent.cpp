/*
 * Paints a clip's half-transparent tint, outline, selection frame and name, and selects the clip
 * on a press. AudioClipComponent calls this paint first and then draws into getContentArea.
 */
#include "app/views/ClipComponent.h"

ClipComponent::ClipComponent (EditViewState& vs, daw::Clip::Ptr c)
    : viewState (vs), clip (std::move (c))
{
}

ClipComponent::~ClipComponent() = default;

namespace
{
    constexpr float nameFontHeight = 13.0f;
    constexpr int nameIndent = 2;
}

juce::Rectangle<int> ClipComponent::getNameArea() const
{
    // For a 100 x 50 clip, the name strip is 96 x 15 at y 2, and the content area is 96 x 31 at y
    // 17.
    return getLocalBounds().reduced (frameWidth).removeFromTop (nameHeight);
}

juce::Rectangle<int> ClipComponent::getContentArea() const
{
    return getLocalBounds().reduced (frameWidth).withTrimmedTop (nameHeight);
}

juce::Colour ClipComponent::fillOverLane (juce::Colour clipColour)
{
    // The clip is filled at half alpha, so the lane is taken to be grey beneath it.
    return juce::Colours::grey.overlaidWith (clipColour.withAlpha (0.5f));
}

juce::Colour ClipComponent::nameColourOn (juce::Colour fill)
{
    return fill.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white;
}

void ClipComponent::paint (juce::Graphics& g)
{
    const auto colour = clip->getColour();
    g.fillAll (colour.withAlpha (0.5f));

    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds());

    if (viewState.selectionManager.isSelected (clip.get()))
    {
        g.setColour (juce::Colours::red);
        // The 2 px red frame covers the 1 px black outline.
        g.drawRect (getLocalBounds(), frameWidth);
    }

    // Not in the frame's colour: a red name on a selected red clip could not be read.
    g.setColour (nameColourOn (fillOverLane (colour)));
    g.setFont (nameFontHeight);
    g.drawText (clip->getName(), getNameArea().withTrimmedLeft (nameIndent), juce::Justification::centredLeft, true);
}

void ClipComponent::mouseDown (const juce::MouseEvent&)
{
    viewState.selectionManager.selectOnly (clip.get());
}

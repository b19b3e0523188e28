#include "app/views/ClipComponent.h"

ClipComponent::ClipComponent (EditViewState& vs, daw::Clip::Ptr c)
    : viewState (vs), clip (std::move (c))
{
}

ClipComponent::~ClipComponent() = default;

void ClipComponent::paint (juce::Graphics& g)
{
    g.fillAll (clip->getColour().withAlpha (0.5f));

    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds());

    if (viewState.selectionManager.isSelected (clip.get()))
    {
        g.setColour (juce::Colours::red);
        g.drawRect (getLocalBounds(), 2);
    }

    g.drawText (clip->getName(), getLocalBounds(), juce::Justification::topLeft, true);
}

void ClipComponent::mouseDown (const juce::MouseEvent&)
{
    viewState.selectionManager.selectOnly (clip.get());
}

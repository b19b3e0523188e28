/*
 * Builds a track row's plugin column: a "+" button and one PluginComponent per plugin in the
 * track's plugin list. It listens to the tree holding the plugins; plugin children added or
 * removed, and any reorder, raise pluginsDirty, and handleAsyncUpdate then rebuilds every button
 * and lays them out again. The "+" asks menuChooser for a plugin and inserts it first in the list.
 */
#include "app/views/TrackFooterComponent.h"
#include "app/views/PluginComponent.h"
#include "app/views/SelectionMark.h"

namespace
{
    constexpr int buttonSize = 21;

    bool isPluginTree (const juce::ValueTree& v)    { return v.hasType ("PLUGIN"); }
}

TrackFooterComponent::TrackFooterComponent (EditViewState& vs, daw::Track::Ptr t)
    : viewState (vs), track (std::move (t)),
      pluginList (track->getPluginList()),
      pluginsTree (pluginList != nullptr ? pluginList->state : track->state)
{
    addAndMakeVisible (addPluginButton);
    addPluginButton.setEnabled (pluginList != nullptr);
    rebuildPluginButtons();
    // The listener is added after the first build, so that build does not queue a second one.
    pluginsTree.addListener (this);
    addPluginButton.onClick = [this] { addPlugin(); };
}

TrackFooterComponent::~TrackFooterComponent()
{
    pluginsTree.removeListener (this);
    pluginButtons.clear (true);
}

void TrackFooterComponent::mouseDown (const juce::MouseEvent&)
{
    viewState.selectionManager.selectOnly (track.get());
}

void TrackFooterComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::grey);
    // The left 2 px stay unfilled.
    g.fillRect (getLocalBounds().withTrimmedLeft (2));

    if (viewState.selectionManager.isSelected (track.get()))
        drawSelectionMark (g, getLocalBounds(), 4, 0);
}

void TrackFooterComponent::resized()
{
    auto r = getLocalBounds().reduced (4);
    // Inset 4 px, a 21 px "+", a 6 px gap, then 21 px per plugin with 2 px after each: three
    // plugins reach 4 + 21 + 6 + 3 × 23 = 100 px.
    addPluginButton.setBounds (r.removeFromLeft (buttonSize).withSizeKeepingCentre (buttonSize, buttonSize));
    r.removeFromLeft (6);

    for (auto* button : pluginButtons)
    {
        button->setBounds (r.removeFromLeft (buttonSize).withSizeKeepingCentre (buttonSize, buttonSize));
        r.removeFromLeft (2);
    }
}

//==============================================================================
void TrackFooterComponent::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (isPluginTree (child))
        raiseFlag (pluginsDirty);
}

void TrackFooterComponent::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (isPluginTree (child))
        raiseFlag (pluginsDirty);
}

void TrackFooterComponent::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    // Any reorder rebuilds, even one among non-plugin children.
    raiseFlag (pluginsDirty);
}

void TrackFooterComponent::handleAsyncUpdate()
{
    if (consumeFlag (pluginsDirty))
        rebuildPluginButtons();
}

void TrackFooterComponent::rebuildPluginButtons()
{
    pluginButtons.clear (true);

    // Without a plugin list no buttons are made and only the "+" is placed.
    if (pluginList != nullptr)
        for (auto* plugin : *pluginList)
            addAndMakeVisible (pluginButtons.add (new PluginComponent (viewState, plugin)));

    resized();
}

void TrackFooterComponent::addPlugin()
{
    if (pluginList == nullptr)
        return;

    // The new plugin goes at index 0 with the selection manager passed; when the chooser yields no
    // plugin nothing changes.
    if (auto plugin = createPluginFromMenu (track->edit, menuChooser))
        pluginList->insertPlugin (plugin, 0, &viewState.selectionManager);
}

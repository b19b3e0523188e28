#pragma once

#include "app/views/EditViewState.h"
#include "app/views/FlaggedAsyncUpdater.h"
#include "app/views/PluginMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginComponent;

/** The right column of a track row: a "+" button that adds a plugin at the head of the track's
    chain, and one button per plugin, rebuilt whenever plugins are added, removed or reordered.
    The master row shows the edit's master plugins; rows of tracks that carry no sound have no
    plugins, and their "+" is disabled. */
class TrackFooterComponent : public juce::Component,
                             public FlaggedAsyncUpdater,
                             public daw::ValueTreeAllEventListener
{
public:
    TrackFooterComponent (EditViewState&, daw::Track::Ptr);
    ~TrackFooterComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton& getAddPluginButton() noexcept            { return addPluginButton; }
    int getNumPluginButtons() const noexcept                   { return pluginButtons.size(); }
    PluginComponent* getPluginButton (int i) const noexcept    { return pluginButtons[i]; }

    /** How the "+" shows its menu: modally, unless a test picks the item itself. */
    PluginMenuChooser menuChooser = showPluginMenuModally;

private:
    EditViewState& viewState;
    daw::Track::Ptr track;
    daw::PluginList* const pluginList;
    juce::ValueTree pluginsTree;    // the tree holding the plugins: the track's own, or "MASTERPLUGINS"
    juce::TextButton addPluginButton { "+" };
    juce::OwnedArray<PluginComponent> pluginButtons;
    bool pluginsDirty = false;

    void handleAsyncUpdate() override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeChanged() override {}

    void rebuildPluginButtons();
    void addPlugin();

    JUCE_DECLARE_NON_COPYABLE (TrackFooterComponent)
};

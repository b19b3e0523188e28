/*
 * Builds the main window's children, lays them out and handles its buttons. addChildren creates
 * the buttons, labels and both edit views and wires their callbacks. resized applies MainLayout
 * and then layOutSongView, which also runs whenever the song view's content height changes. Rewind
 * and play act on the playing transport, checking the listener first.
 */
#include "app/MainComponent.h"
#include "app/MainLayout.h"
#include "engine/MessageThreadCall.h"
#include "engine/AudioSettingsDialog.h"
#include "app/views/EditComponent.h"
#include "app/views/PluginMenu.h"

void MainComponent::addChildren()
{
    // The order matches MainLayout's slots and the array in resized, which place the buttons left
    // to right by index.
    for (auto* button : { &debugButton, &pluginsButton, &settingsButton, &loadClipButton,
                          &rewindButton, &playButton, &renderButton })
        addAndMakeVisible (button);

    for (auto* label : { &songLabel, &listenerLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);
    }

    debugButton.onClick = [this] { dumpSongTracks(); };
    pluginsButton.onClick = [this] { showPluginListDialog (getEngine()); };
    settingsButton.onClick = [this] { showAudioSettingsDialog (getEngine()); };
    rewindButton.onClick = [this] { rewind(); };
    playButton.onClick = [this] { stopPlaying(); };
    renderButton.onClick = [this] { bounceToDisk(); };

    const auto createView = [this] (daw::Edit& edit)
    {
        auto view = std::make_unique<EditComponent> (edit, getSelectionManager());
        view->viewState.showFooters = true;
        view->viewState.showMidiDevices = true;
        view->viewState.showWaveDevices = true;
        return view;
    };

    // The listener view is a direct child; the song view goes into the viewport instead.
    listenerView = createView (*listenerEdit);
    addAndMakeVisible (*listenerView);

    songView = createView (*songEdit);
    // This size holds until layOutSongView sizes the view from the viewport and contentHeight.
    songView->setSize (800, 800);

    // The rows are built after construction and whenever tracks change: the viewport's content
    // follows the height they need.
    songView->onContentHeightChanged = [this] { layOutSongView(); };
    // The viewport does not own the view, because songView's unique_ptr does. Only a vertical
    // scroll bar is shown.
    viewport.setViewedComponent (songView.get(), false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

void MainComponent::layOutSongView()
{
    if (songView == nullptr)
        return;

    // The vertical scroll bar shows while the rows are taller than the viewport and then takes its
    // width from the rows' right end, where the footers' buttons are; the rows leave it room.
    const bool scrolls = songView->contentHeight > viewport.getHeight();
    // A viewport 800 px wide with a 12 px scroll bar and taller rows gives rows 788 px wide; jmax
    // keeps a tiny viewport from giving a negative width.
    const auto width = viewport.getWidth() - (scrolls ? viewport.getScrollBarThickness() : 0);
    songView->setSize (juce::jmax (0, width), songView->contentHeight);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized()
{
    const auto layout = MainLayout::compute (getLocalBounds());
    juce::Component* buttons[] = { &debugButton, &pluginsButton, &settingsButton, &loadClipButton,
                                   &rewindButton, &playButton, &renderButton };

    for (size_t i = 0; i < (size_t) MainLayout::numButtons; ++i)
        buttons[i]->setBounds (layout.buttons[i]);

    songLabel.setBounds (layout.songLabel);
    listenerLabel.setBounds (layout.listenerLabel);
    viewport.setBounds (layout.viewport);

    if (listenerView != nullptr)
        listenerView->setBounds (layout.listenerView);

    // Runs after the viewport has its new bounds, because the song view's width is taken from
    // them.
    layOutSongView();
}

//==============================================================================
void MainComponent::rewind()
{
    auto& listener = listenerEdit->getTransport();
    auto& song = songEdit->getTransport();

    // Stops whichever transport is playing, keeping its recordings; only when both are stopped
    // does it move the song back to 0 s.
    if (listener.isPlaying())
        listener.stop (daw::TransportControl::keepRecordings);
    else if (song.isPlaying())
        song.stop (daw::TransportControl::keepRecordings);
    else
        setPlaybackPosition (ContextIds::song, { 0.0, TimeUnit::seconds });
}

void MainComponent::stopPlaying()
{
    // This button only ever stops: a song stopped here loses what it was recording.
    auto& listener = listenerEdit->getTransport();
    auto& song = songEdit->getTransport();

    // Unlike the song, the listener keeps its recordings when stopped here.
    if (listener.isPlaying())
        listener.stop (daw::TransportControl::keepRecordings);
    else if (song.isPlaying())
        song.stop (daw::TransportControl::discardRecordingsClearDevices);
}

void MainComponent::playbackContextChanged()
{
    // The labels are changed on the message thread, and each edit is checked for null first.
    callOnMessageThread ([this]
    {
        if (songEdit != nullptr)
            songLabel.setText ("Song  (" + songEdit->getStatusText() + ")", juce::sendNotification);

        if (listenerEdit != nullptr)
            listenerLabel.setText ("Listener  (" + listenerEdit->getStatusText() + ")", juce::sendNotification);
    });
}

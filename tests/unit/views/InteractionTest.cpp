/*
 * Drives the edit view's track headers, footers, playhead and recording take through simulated
 * presses, JSON commands and direct calls, then checks the edit's tracks, transport and plugin
 * lists and the pixels of view snapshots. The fixture's helpers find a track's header or footer by
 * its row index and turn a child's position into view coordinates, so presses and pixel reads
 * share one coordinate space. Model changes show on screen only after settle(), so each pixel
 * check follows it. The last test calls RecordingClipComponent's static range helpers with no view
 * at all.
 */
#include "ViewsFixture.h"

#include "app/views/ClipComponent.h"
#include "app/views/PluginComponent.h"
#include "app/views/RecordingClipComponent.h"
#include "app/views/TrackComponent.h"
#include "app/views/TrackFooterComponent.h"
#include "app/views/TrackHeaderComponent.h"
#include "app/views/TrackInputMenu.h"
#include "engine/recording/TrackInputs.h"
#include "support/MenuPaths.h"

using namespace viewtests;

namespace
{
    struct InteractionTest : public ViewsFixture
    {
        // The audio track with id 0, whose row the fixture's song view shows.
        daw::AudioTrack& track0()       { return *facade->getTrackById (0); }

        TrackHeaderComponent& headerOf (const daw::Track& t)   { return *view->getHeader (rowIndexOf (t)); }
        TrackFooterComponent& footerOf (const daw::Track& t)   { return *view->getFooter (rowIndexOf (t)); }

        /** The centre of a child of the view, in view coordinates. */
        juce::Point<int> centreOf (juce::Component& c)
        {
            // Mapping through the view lets the point be passed to pressAt and to pixel reads of
            // the view's snapshot.
            return view->getLocalPoint (&c, c.getLocalBounds().getCentre());
        }

        /** A point inside a button, away from its letter. */
        juce::Point<int> cornerOf (juce::Component& c)
        {
            // The point is 3 px in from the button's top left, so its colour is the button's fill
            // rather than its text.
            return view->getLocalPoint (&c, juce::Point<int> (3, 3));
        }

        juce::MouseEvent mouseAt (juce::Component& target, juce::Point<int> local)
        {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto now = juce::Time::getCurrentTime();
            // A left-button press at a point local to target, which is both event and originator
            // component, so the playhead's mouse handlers can be called directly.
            return juce::MouseEvent (source, local.toFloat(), juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &target, &target, now, local.toFloat(), now, 1, false);
        }
    };

    // The thresholds accept any strong red; isGreenish below does the same for green, so exact
    // shades don't matter.
    bool isReddish (juce::Colour c)     { return c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90; }
    bool isGreenish (juce::Colour c)    { return c.getGreen() > 90 && c.getRed() < 60 && c.getBlue() < 60; }
}

TEST_F (InteractionTest, MuteAndSoloButtonsChangeTheTrackAndFollowIt)
{
    auto& header = headerOf (track0());
    auto& mute = header.getMuteButton();
    auto& solo = header.getSoloButton();

    // 20 px squares below the name, after a 20 px input button, each with a 2 px gap.
    EXPECT_EQ (header.getInputMenuButton().getBounds(), juce::Rectangle<int> (4, 26, 20, 20));
    // 4 + 20 + 2 = 26 and 26 + 20 + 2 = 48, so one more 20 px square sits between the input button
    // and mute.
    EXPECT_EQ (mute.getBounds(), juce::Rectangle<int> (48, 26, 20, 20));
    EXPECT_EQ (header.getNameLabel().getText(), track0().getName());

    // Before the press the mute button is not drawn red.
    EXPECT_FALSE (isReddish (snapshot().getPixelAt (cornerOf (mute).x, cornerOf (mute).y)));
    // pressAt returns the component the press reached, which must be the button itself.
    EXPECT_EQ (pressAt (centreOf (mute)), &mute);
    EXPECT_TRUE (track0().isMuted (false));
    EXPECT_TRUE (mute.getToggleState());
    // The toggle state changes at once, but the red only shows after the repaint that settle()
    // lets run.
    settle();
    EXPECT_TRUE (isReddish (snapshot().getPixelAt (cornerOf (mute).x, cornerOf (mute).y)));

    pressAt (centreOf (mute));
    EXPECT_FALSE (track0().isMuted (false));
    EXPECT_FALSE (mute.getToggleState());

    pressAt (centreOf (solo));
    EXPECT_TRUE (track0().isSolo (false));
    settle();
    EXPECT_TRUE (isGreenish (snapshot().getPixelAt (cornerOf (solo).x, cornerOf (solo).y)));

    // A command changes the button exactly as a click does, and the screen shows it.
    ASSERT_EQ (send (R"({"cmd":"updateSongTrack","track":0,"mute":true})"), R"({"result": "ok"})");
    // The toggle follows the command at once; the drawing needs settle().
    EXPECT_TRUE (mute.getToggleState());
    settle();
    EXPECT_TRUE (isReddish (snapshot().getPixelAt (cornerOf (mute).x, cornerOf (mute).y)));

    ASSERT_EQ (send (R"({"cmd":"updateSongTrack","track":0,"mute":false})"), R"({"result": "ok"})");
    settle();
    EXPECT_FALSE (isReddish (snapshot().getPixelAt (cornerOf (mute).x, cornerOf (mute).y)));
}

TEST_F (InteractionTest, AColourSentByCommandRepaintsTheClips)
{
    // A four-long MIDI clip is written as single-line XML with its quotes escaped, so it can sit
    // inside the JSON string of the command.
    juce::ValueTree clip ("MIDICLIP");
    clip.setProperty ("length", 4.0, nullptr);
    const auto text = clip.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).replace ("\"", "\\\"");
    ASSERT_EQ (send (R"({"cmd":"insertSongClip","track":0,"pos":0,"clip":")" + text.toStdString() + "\"}"), R"({"result": "ok"})");
    settle();

    // A point 6 s along the lane and 35 px down the track's row.
    const juce::Point<int> inClip (laneLeft() + view->viewState.secondsToX (6.0, laneWidth()), rowTop (track0()) + 35);
    snapshot();

    ASSERT_EQ (send (R"({"cmd":"updateSongTrack","track":0,"color":"ff0000ff"})"), R"({"result": "ok"})");
    settle();
    // The colour string is ARGB, so this is opaque blue, and the clip is expected to show it at
    // half alpha over grey.
    EXPECT_TRUE (near (snapshot().getPixelAt (inClip.x, inClip.y), juce::Colours::grey.overlaidWith (juce::Colours::blue.withAlpha (0.5f))));
}

TEST_F (InteractionTest, ArmAndInputMenuActOnTheListenerTrack)
{
    // The test device gives the listener track an input, which the arm button needs to be enabled.
    openTestDevice();
    EditComponent listenerView (facade->listener(), facade->getSelectionManager());
    listenerView.setBounds (0, 0, 900, 400);
    settle();

    auto& track = *facade->getListenerTrack (TrackKind::audio);
    TrackHeaderComponent* header = nullptr;

    // The header is found by matching the row's track address with the listener's audio track.
    for (int i = 0; i < listenerView.getNumRows(); ++i)
        if (&listenerView.getRow (i)->getTrack() == &track)
            header = listenerView.getHeader (i);

    ASSERT_NE (header, nullptr);
    ASSERT_TRUE (trackHasInputDevice (track, 0));
    EXPECT_TRUE (header->getArmButton().isEnabled());

    const bool armed = isTrackArmed (track, 0);
    // Calling onClick directly exercises the button's handler without a mouse press.
    header->getArmButton().onClick();
    EXPECT_EQ (isTrackArmed (track, 0), ! armed);
    EXPECT_EQ (header->getArmButton().getToggleState(), ! armed);
    header->getArmButton().onClick();
    EXPECT_EQ (isTrackArmed (track, 0), armed);

    // The menu: monitoring first, then the wave inputs, the ones feeding this track ticked.
    TrackInputMenu menu (track, true, false);
    juce::Array<int> ids;
    juce::StringArray texts;
    int ticked = 0;

    const auto popup = menu.build();

    // Separators are skipped; ids, texts and ticks are kept in menu order.
    for (juce::PopupMenu::MenuItemIterator it (popup); it.next();)
    {
        if (it.getItem().isSeparator)
            continue;

        ids.add (it.getItem().itemID);
        texts.add (it.getItem().text);
        ticked += it.getItem().isTicked ? 1 : 0;
    }

    ASSERT_GE (ids.size(), 2);
    EXPECT_EQ (ids[0], TrackInputMenu::monitoringId);
    EXPECT_EQ (texts[0], "Input Monitoring");
    EXPECT_EQ (ids[1], TrackInputMenu::firstWaveId);
    EXPECT_GE (ticked, 1);

    for (auto id : ids)
        EXPECT_LT (id == TrackInputMenu::monitoringId ? 0 : id, TrackInputMenu::firstMidiId);

    // Choosing monitoring twice returns it to where it was.
    const bool monitoring = isTrackMonitoringInput (track, 0);
    menu.apply (TrackInputMenu::monitoringId);
    EXPECT_EQ (isTrackMonitoringInput (track, 0), ! monitoring);
    menu.apply (TrackInputMenu::monitoringId);
    EXPECT_EQ (isTrackMonitoringInput (track, 0), monitoring);
    // Also applied with 0, the id of no item.
    menu.apply (0);
}

TEST_F (InteractionTest, ThePlayheadFollowsTheTransportAndDragsIt)
{
    auto& transport = song().getTransport();
    transport.setCurrentPosition (10.0);

    auto& playhead = view->getPlayhead();
    const int lineX = view->viewState.secondsToX (10.0, laneWidth());
    // The playhead follows the transport asynchronously, so the loop is pumped until its line
    // reaches the expected x.
    EXPECT_TRUE (pumpUntil ([&] { return playhead.getLineX() == lineX; }));
    settle();

    const auto image = snapshot();
    const int y = rowTop (track0()) + 20;
    // The line is 2 px wide: x and x + 1 are yellow, x + 3 is clearly not.
    EXPECT_TRUE (near (image.getPixelAt (laneLeft() + lineX, y), juce::Colours::yellow));
    EXPECT_TRUE (near (image.getPixelAt (laneLeft() + lineX + 1, y), juce::Colours::yellow));
    EXPECT_FALSE (near (image.getPixelAt (laneLeft() + lineX + 3, y), juce::Colours::yellow, 60));

    // Up to 3 px beside the line a press grabs the playhead; 4 px away it reaches the row.
    EXPECT_EQ (view->getComponentAt (juce::Point<int> (laneLeft() + lineX + 3, y)), &playhead);
    EXPECT_EQ (view->getComponentAt (juce::Point<int> (laneLeft() + lineX - 3, y)), &playhead);
    // At 4 px the press reaches the row, which selects its track.
    EXPECT_EQ (pressAt ({ laneLeft() + lineX + 4, y }), &rowOf (track0()));
    EXPECT_TRUE (facade->getSelectionManager().isSelected (&track0()));

    // The playhead's bounds start at the lane's left edge, so lane x values are also its local
    // coordinates.
    playhead.mouseDown (mouseAt (playhead, { lineX, y }));
    EXPECT_TRUE (transport.isUserDragging());

    for (int x : { lineX + 50, lineX + 120 })
    {
        playhead.mouseDrag (mouseAt (playhead, { x, y }));
        // While dragging, the transport position is the lane time of the drag x, within a
        // microsecond.
        EXPECT_NEAR (transport.getCurrentPosition().inSeconds(), view->viewState.xToSeconds (x, laneWidth()), 1.0e-6);
        EXPECT_EQ (playhead.getLineX(), x);
    }

    playhead.mouseUp (mouseAt (playhead, { lineX + 120, y }));
    EXPECT_FALSE (transport.isUserDragging());
}

TEST_F (InteractionTest, FootersShowOneButtonPerPluginInChainOrder)
{
    auto& track = track0();
    auto& footer = footerOf (track);
    // One button per plugin in the track's chain.
    ASSERT_EQ (footer.getNumPluginButtons(), track.pluginList.size());
    EXPECT_EQ (footer.getAddPluginButton().getBounds(), juce::Rectangle<int> (4, 14, 21, 21));

    if (footer.getNumPluginButtons() > 0)
    {
        // 4 + 21 + 6 = 31: the first plugin button starts 6 px after the 21 px add button.
        EXPECT_EQ (footer.getPluginButton (0)->getBounds(), juce::Rectangle<int> (31, 14, 21, 21));
        // The button shows the first letter of the plugin's name.
        EXPECT_EQ (footer.getPluginButton (0)->getButtonText(), track.pluginList[0]->getName().substring (0, 1));
    }

    auto reverb = song().getPluginCache().createNewPlugin (daw::ReverbPlugin::xmlTypeName, {});
    ASSERT_NE (reverb, nullptr);
    // Inserting at index 0 puts the reverb first, so button 0 must follow it.
    track.pluginList.insertPlugin (reverb, 0, &facade->getSelectionManager());
    settle();
    ASSERT_EQ (footer.getNumPluginButtons(), track.pluginList.size());
    EXPECT_EQ (&footer.getPluginButton (0)->getPlugin(), reverb.get());

    reverb->deleteFromParent();
    // Deleting takes the plugin out of the list at once; the buttons change only after settle().
    EXPECT_FALSE (track.pluginList.contains (reverb.get()));
    settle();
    EXPECT_EQ (footer.getNumPluginButtons(), track.pluginList.size());

    // An empty name gives empty text rather than a first letter.
    EXPECT_EQ (PluginComponent::buttonTextFor (""), "");
    EXPECT_EQ (PluginComponent::buttonTextFor ("Volume"), "V");
}

TEST_F (InteractionTest, TheMasterRowsPlusPutsTheChosenPluginOnTheMasterAndItsButtonsFollow)
{
    daw::Track* master = nullptr;

    // Scans every track; the last master track found is used.
    for (auto* t : daw::getAllTracks (song()))
        if (t->isMasterTrack())
            master = t;

    ASSERT_NE (master, nullptr);
    auto& masterPlugins = song().getMasterPluginList();
    auto& footer = footerOf (*master);
    auto& plus = footer.getAddPluginButton();
    ASSERT_TRUE (plus.isEnabled());
    ASSERT_EQ (footer.getNumPluginButtons(), 0);
    const int trackPluginsBefore = track0().pluginList.size();

    int menusShown = 0;
    // Each call installs a menuChooser in place of the popup, which counts the menus shown and
    // returns the id of the item at the given path.
    auto choose = [&] (const juce::String& path)
    {
        footer.menuChooser = [&menusShown, path] (juce::PopupMenu& menu)
        {
            ++menusShown;
            return findMenuItemId (menu, path);
        };
    };

    choose ("Builtin Plugins/Reverb");
    EXPECT_EQ (pressAt (centreOf (plus)), &plus);
    EXPECT_EQ (menusShown, 1);
    // The chosen plugin goes into the master plugin list, under MASTERPLUGINS, is selected, and
    // leaves track 0's chain unchanged.
    ASSERT_EQ (masterPlugins.size(), 1);
    auto* reverb = masterPlugins[0];
    EXPECT_EQ (reverb->getPluginType(), "reverb");
    EXPECT_TRUE (reverb->state.getParent().hasType ("MASTERPLUGINS"));
    EXPECT_TRUE (facade->getSelectionManager().isSelected (reverb));
    EXPECT_EQ (track0().pluginList.size(), trackPluginsBefore);

    settle();
    ASSERT_EQ (footer.getNumPluginButtons(), 1);
    EXPECT_EQ (&footer.getPluginButton (0)->getPlugin(), reverb);
    EXPECT_EQ (footer.getPluginButton (0)->getBounds(), juce::Rectangle<int> (31, 14, 21, 21));
    const auto buttonCorner = cornerOf (*footer.getPluginButton (0));
    // The new button is drawn in a colour, not plain grey.
    EXPECT_FALSE (near (snapshot().getPixelAt (buttonCorner.x, buttonCorner.y), juce::Colours::grey));

    // The next one goes ahead of it, as on a track.
    choose ("Builtin Plugins/Delay");
    pressAt (centreOf (plus));
    ASSERT_EQ (masterPlugins.size(), 2);
    // The delay takes index 0 and the reverb moves to index 1.
    EXPECT_EQ (masterPlugins[0]->getPluginType(), "delay");
    EXPECT_EQ (masterPlugins[1], reverb);
    settle();
    ASSERT_EQ (footer.getNumPluginButtons(), 2);
    EXPECT_EQ (&footer.getPluginButton (1)->getPlugin(), reverb);

    // A dismissed menu adds nothing.
    footer.menuChooser = [&menusShown] (juce::PopupMenu&) { ++menusShown; return 0; };
    pressAt (centreOf (plus));
    // The menu was shown a third time, but its 0 added nothing.
    EXPECT_EQ (menusShown, 3);
    EXPECT_EQ (masterPlugins.size(), 2);

    // Deleting a master plugin takes it and its button away.
    reverb->deleteFromParent();
    EXPECT_EQ (masterPlugins.size(), 1);
    EXPECT_FALSE (masterPlugins.contains (reverb));
    settle();
    EXPECT_EQ (footer.getNumPluginButtons(), 1);
}

TEST_F (InteractionTest, RowsOfTracksThatCarryNoSoundOfferNoPlugins)
{
    // A separate song view with global tracks and footers on, so a tempo track row with a footer
    // exists.
    EditComponent songView (song(), facade->getSelectionManager());
    songView.viewState.showGlobalTrack = true;
    songView.viewState.showFooters = true;
    songView.setBounds (0, 0, viewWidth, 600);
    settle();

    TrackFooterComponent* tempoFooter = nullptr;

    for (int i = 0; i < songView.getNumRows(); ++i)
        if (songView.getRow (i)->getTrack().isTempoTrack())
            tempoFooter = songView.getFooter (i);

    ASSERT_NE (tempoFooter, nullptr);
    int menusShown = 0;
    // The counting chooser shows whether a click reached the menu at all.
    tempoFooter->menuChooser = [&menusShown] (juce::PopupMenu&) { ++menusShown; return 0; };
    EXPECT_FALSE (tempoFooter->getAddPluginButton().isEnabled());
    // The click on the disabled button must show no menu and add no button.
    tempoFooter->getAddPluginButton().triggerClick();
    settle();
    EXPECT_EQ (menusShown, 0);
    EXPECT_EQ (tempoFooter->getNumPluginButtons(), 0);
}

TEST_F (InteractionTest, APressAnywhereOnTheHeaderSelectsTheTrack)
{
    auto& header = headerOf (track0());
    auto& selection = facade->getSelectionManager();
    juce::Component* parts[] = { &header.getNameLabel(), &header.getVolumeLabel(), &header.getMuteButton(),
                                 &header.getInputMenuButton() };

    for (auto* part : parts)
    {
        selection.deselectAll();
        ASSERT_FALSE (selection.isSelected (&track0()));
        pressAt (centreOf (*part));
        // On failure the part's name and press point are printed.
        EXPECT_TRUE (selection.isSelected (&track0())) << part->getName() << " at " << centreOf (*part).toString();
    }

    // The mute button still does its own job besides.
    EXPECT_TRUE (track0().isMuted (false));
}

TEST_F (InteractionTest, TheVolumeLabelIsReadableBesideTheButtonsAndClearOfTheName)
{
    auto& header = headerOf (track0());
    auto& label = header.getVolumeLabel();
    // Gives the label a percentage to show.
    track0().getVolumePlugin()->state.setProperty ("volume", 0.5, nullptr);

    const auto bounds = label.getBounds();
    EXPECT_GE (bounds.getHeight(), 16);
    EXPECT_GE (label.getFont().getHeight(), 14.0f);
    EXPECT_GE (bounds.getY(), header.getNameLabel().getBottom() + 2);
    EXPECT_GE (bounds.getX(), header.getSoloButton().getRight() + 2);
    EXPECT_LE (bounds.getRight(), header.getWidth() - 2);
    // The widest text, "100%", fits without being squeezed.
    EXPECT_LE (label.getFont().getStringWidthFloat ("100%") + (float) label.getBorderSize().getLeftAndRight(),
               (float) bounds.getWidth());

    // The text shows: light pixels in the label's area.
    settle();
    const auto image = snapshot();
    // The label's bounds are relative to the header, so the header's position moves them into view
    // coordinates.
    const auto area = bounds + header.getPosition();
    int light = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.8f)
                ++light;

    // More than 15 bright pixels, above 0.8 brightness, count as visible text.
    EXPECT_GT (light, 15);
}

TEST_F (InteractionTest, TheVolumeLabelShowsTruncatedPercentages)
{
    auto& header = headerOf (track0());
    auto* volume = track0().getVolumePlugin();
    ASSERT_NE (volume, nullptr);

    // Percentages are truncated, not rounded: 0.999 shows 99%, not 100%.
    for (auto [value, text] : { std::pair { 0.5, "50%" }, { 0.999, "99%" }, { 0.75, "75%" } })
    {
        volume->state.setProperty ("volume", value, nullptr);
        EXPECT_EQ (header.getVolumeLabel().getText(), text);
    }
}

TEST_F (InteractionTest, ARecordingTrackShowsItsTakeGrowing)
{
    // 48000 Hz with 480-sample blocks, so 200 blocks below are 96000 samples, two seconds.
    openTestDevice (48000.0, 480);
    EditComponent listenerView (facade->listener(), facade->getSelectionManager());
    listenerView.setBounds (0, 0, 900, 400);
    settle();

    auto& track = *facade->getListenerTrack (TrackKind::audio);
    TrackComponent* row = nullptr;

    for (int i = 0; i < listenerView.getNumRows(); ++i)
        if (&listenerView.getRow (i)->getTrack() == &track)
            row = listenerView.getRow (i);

    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getRecordingClip(), nullptr);

    // Recording starts at 0 s on the listener's transport.
    facade->listenerRecord ({ 0.0, TimeUnit::seconds });
    ASSERT_TRUE (facade->listener().getTransport().isRecording());

    // Two seconds of a loud input.
    juce::AudioBuffer<float> in (2, 480), out (2, 480);

    for (int block = 0; block < 200; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                in.setSample (ch, i, 0.8f * (float) std::sin ((block * 480 + i) * 0.05));

        ASSERT_TRUE (device->processBlock (in, out));

        // Every 20 blocks the message loop is pumped so the view can react during recording.
        if (block % 20 == 0)
            pump (10);
    }

    // Waits until the take exists and is wider than 10 px.
    ASSERT_TRUE (pumpUntil ([&] { return row->getRecordingClip() != nullptr && row->getRecordingClip()->getWidth() > 10; }));
    auto* take = row->getRecordingClip();
    EXPECT_EQ (take->getHeight(), row->getHeight());

    // The take is drawn red over the lane.
    const auto image = row->createComponentSnapshot (row->getLocalBounds());
    // Samples the middle of the take, 2 px from the row's top.
    const auto pixel = image.getPixelAt (take->getX() + take->getWidth() / 2, 2);
    EXPECT_GT (pixel.getRed(), pixel.getGreen() + 40);

    facade->stopPlayback (false);
    // Stopping playback removes the take component.
    EXPECT_TRUE (pumpUntil ([&] { return row->getRecordingClip() == nullptr; }));
}

TEST (RecordingClipTimes, TheFollowedRangeAndTheFileShift)
{
    RecordingClipComponent::PlaybackTimes times;
    times.hasContext = true;
    times.unloopedPosition = 7.0;
    // Without a loop, the followed range runs from the record start, 4 s, to the unlooped
    // position, 7 s, and the shift is minus the start.
    EXPECT_EQ (RecordingClipComponent::followedRange (times, 4.0).start, 4.0);
    EXPECT_EQ (RecordingClipComponent::followedRange (times, 4.0).end, 7.0);
    EXPECT_EQ (RecordingClipComponent::fileTimeShift (times, 4.0, 7.0), -4.0);

    // Looping past the loop end: the whole loop; the pass being recorded starts a loop length in.
    times.looping = true;
    times.loop = daw::TimeRange::between (4.0, 6.0);
    // With a loop of 4 to 6 s and the position past its end, the range ends at the loop end, 6 s.
    EXPECT_EQ (RecordingClipComponent::followedRange (times, 4.0).end, 6.0);
    EXPECT_EQ (RecordingClipComponent::fileTimeShift (times, 4.0, 7.0), 2.0 - 4.0);

    // An empty loop range gives no shift instead of dividing by zero.
    times.loop = daw::TimeRange::between (5.0, 5.0);
    // With a zero-length loop the shift is the unlooped one, -4.
    EXPECT_EQ (RecordingClipComponent::fileTimeShift (times, 4.0, 7.0), -4.0);
}

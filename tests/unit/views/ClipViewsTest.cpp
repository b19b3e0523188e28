#include "ViewsFixture.h"

#include "app/views/AudioClipComponent.h"
#include "app/views/MidiClipComponent.h"
#include "app/views/TrackComponent.h"

#include "support/LogCapture.h"

using namespace viewtests;

namespace
{
    struct Note { int pitch; double beat, length; int velocity; };

    std::string midiClipText (const std::vector<Note>& notes, double lengthSeconds, const juce::String& name = {})
    {
        juce::ValueTree clip ("MIDICLIP"), sequence ("SEQUENCE");
        clip.setProperty ("length", lengthSeconds, nullptr);
        clip.setProperty ("name", name, nullptr);

        for (auto& n : notes)
        {
            juce::ValueTree note ("NOTE");
            note.setProperty ("p", n.pitch, nullptr);
            note.setProperty ("b", n.beat, nullptr);
            note.setProperty ("l", n.length, nullptr);
            note.setProperty ("v", n.velocity, nullptr);
            sequence.appendChild (note, nullptr);
        }

        clip.appendChild (sequence, nullptr);
        const auto xml = clip.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        return "\"" + xml.replace ("\\", "\\\\").replace ("\"", "\\\"").toStdString() + "\"";
    }

    struct ClipViewsTest : public ViewsFixture
    {
        /** Inserts a MIDI clip on song track 0 by command at protocol time pos. */
        void insertMidiClip (double pos, const std::vector<Note>& notes, double length, const juce::String& name = {})
        {
            ASSERT_EQ (send (R"({"cmd":"insertSongClip","track":0,"pos":)" + std::to_string (pos)
                             + R"(,"name":")" + name.toStdString() + "\""
                             + R"(,"clip":)" + midiClipText (notes, length, name) + "}"),
                       R"({"result": "ok"})");
            settle();
        }

        daw::AudioTrack& track0()               { return *facade->getTrackById (0); }

        /** The view of the one clip on song audio track 0 once it has its thumbnail; null, with
            the test failed, otherwise. */
        AudioClipComponent* onlyAudioClipView()
        {
            auto& row = rowOf (*facade->getAudioTrack (0));
            EXPECT_EQ (row.getNumClipComponents(), 1);
            auto* component = row.getNumClipComponents() == 1 ? dynamic_cast<AudioClipComponent*> (row.getClipComponent (0)) : nullptr;
            EXPECT_TRUE (component != nullptr && component->getThumbnail() != nullptr);
            return component != nullptr && component->getThumbnail() != nullptr ? component : nullptr;
        }

        /** The lane x range of an edit-time range, in view coordinates. */
        juce::Range<int> laneRange (double start, double end)
        {
            return { laneLeft() + view->viewState.secondsToX (start, laneWidth()),
                     laneLeft() + view->viewState.secondsToX (end, laneWidth()) };
        }

        /** The colour a clip's fill shows over its row. */
        static juce::Colour clipFill (const daw::Clip& clip)
        {
            return juce::Colours::grey.overlaidWith (clip.getColour().withAlpha (0.5f));
        }
    };
}

TEST_F (ClipViewsTest, ClipRectanglesSitAtTheirTimes)
{
    insertMidiClip (2.0, {}, 4.0);
    auto& row = rowOf (track0());
    ASSERT_EQ (row.getNumClipComponents(), 1);
    auto& clip = row.getClipComponent (0)->getClip();

    // Protocol time 2 s is edit time 6 s (after the lead-in).
    const auto x = laneRange (6.0, 10.0);
    EXPECT_EQ (row.getClipComponent (0)->getBounds(), juce::Rectangle<int> (x.getStart() - laneLeft(), 0, x.getLength(), 50));

    const auto image = snapshot();
    const int y = rowTop (track0()) + 30;
    EXPECT_TRUE (near (image.getPixelAt (x.getStart() + 4, y), clipFill (clip)));
    EXPECT_TRUE (near (image.getPixelAt (x.getEnd() - 4, y), clipFill (clip)));
    EXPECT_TRUE (near (image.getPixelAt (x.getStart() - 3, y), juce::Colours::grey));
    EXPECT_TRUE (near (image.getPixelAt (x.getEnd() + 3, y), juce::Colours::grey));
    EXPECT_TRUE (near (image.getPixelAt (x.getStart(), y), juce::Colours::black, 40));   // the frame

    // A new range moves the clip without rebuilding it.
    auto* component = row.getClipComponent (0);
    view->viewState.viewX2 = 60.0;
    settle();
    EXPECT_EQ (row.getClipComponent (0), component);
    EXPECT_EQ (component->getX(), view->viewState.secondsToX (6.0, laneWidth()));

    // So does a new start made by any part of the engine.
    clip.setStart (daw::TimePosition::fromSeconds (12.0), false, true);
    settle();
    EXPECT_EQ (component->getX(), view->viewState.secondsToX (12.0, laneWidth()));
}

TEST_F (ClipViewsTest, NotesAreLinesAtTheirPitchRows)
{
    facade->song().tempoSequence.getTempo (0)->setBpm (120.0);

    // Note 64 at beat 0 for 2 beats (1 s at 120 bpm) in a clip at edit time 4 s; a silent note 100.
    insertMidiClip (0.0, { { 64, 0.0, 2.0, 127 }, { 100, 0.0, 2.0, 0 } }, 4.0);
    const auto x = laneRange (4.0, 5.0);
    const auto image = snapshot();
    const int top = rowTop (track0());
    auto& clip = rowOf (track0()).getClipComponent (0)->getClip();

    // Notes span the area below the name, note 127 on its top row and 0 on its bottom row: in a
    // 50 px row that area is rows 17 to 47, so note 64 lies at y = 17.5 + (1 - 64/127) * 30 = 32.4.
    const auto area = rowOf (track0()).getClipComponent (0)->getContentArea();
    ASSERT_EQ (area.getY(), 17);
    ASSERT_EQ (area.getHeight(), 31);
    const auto onLine = image.getPixelAt (x.getStart() + x.getLength() / 2, top + 32);
    EXPECT_GT (onLine.getRed() + onLine.getBlue(), clipFill (clip).getRed() + clipFill (clip).getBlue() + 100);
    EXPECT_TRUE (near (image.getPixelAt (x.getStart() + x.getLength() / 2, top + 42), clipFill (clip)));

    // The line ends with the note.
    EXPECT_TRUE (near (image.getPixelAt (x.getEnd() + 3, top + 32), clipFill (clip)));

    // Velocity 0 draws nothing: note 100 lies at y = 23.9.
    EXPECT_TRUE (near (image.getPixelAt (x.getStart() + x.getLength() / 2, top + 23), clipFill (clip), 3));
}

TEST_F (ClipViewsTest, WaveformPeaksWhereTheAudioIsLoud)
{
    const auto file = writeBurstWav (scratchFolder().getChildFile ("burst.wav"),
                                     4.0, 1.5, 2.5);
    ASSERT_EQ (send (R"({"cmd":"insertSongClip","track":"a0","pos":0,"audioFile":")" + file.getFullPathName().toStdString() + "\"}"),
               R"({"result": "ok"})");
    settle();

    auto& track = *facade->getAudioTrack (0);
    auto* component = onlyAudioClipView();
    ASSERT_NE (component, nullptr);

    // The waveform is read in the background.
    ASSERT_TRUE (pumpUntil ([&] { return component->getThumbnail()->isFullyLoaded(); }));
    settle();

    const auto image = snapshot();
    const int top = rowTop (track);
    const auto fill = clipFill (component->getClip());

    // Pixels darker than the clip's fill in one column of rows of the clip: the waveform drawn there.
    const auto area = component->getContentArea();
    const auto name = component->getNameArea();
    const auto darkPixelsAt = [&] (double editSeconds, juce::Range<int> rows)
    {
        const int x = laneLeft() + view->viewState.secondsToX (editSeconds, laneWidth());
        int count = 0;

        for (int y = top + rows.getStart(); y < top + rows.getEnd(); ++y)
            if (image.getPixelAt (x, y).getBrightness() < fill.getBrightness() - 0.1f)
                ++count;

        return count;
    };
    const juce::Range<int> below (area.getY(), area.getBottom()), nameRows (name.getY(), name.getBottom());

    // The clip starts at edit time 4 s; the burst plays from 5.5 s to 6.5 s. The waveform fills
    // the area below the name and leaves the name's strip alone.
    EXPECT_GT (darkPixelsAt (6.0, below), 20);
    EXPECT_EQ (darkPixelsAt (6.0, nameRows), 0);
    EXPECT_LT (darkPixelsAt (4.7, below), 6);
    EXPECT_LT (darkPixelsAt (7.3, below), 6);

    // Cleared drawWaveforms: no waveform at once.
    view->viewState.drawWaveforms = false;
    const auto plain = snapshot();
    const int x = laneLeft() + view->viewState.secondsToX (6.0, laneWidth());
    EXPECT_TRUE (near (plain.getPixelAt (x, top + 20), fill));
}

TEST_F (ClipViewsTest, AReversedClipShowsNoWaveformUntilItsProxyIsMadeAndThenItsOwn)
{
    // Twenty seconds with a burst from 2 s to 4 s: reversed, the burst plays from 16 s to 18 s
    // (transposed as well, so that its proxy takes a while).
    const auto file = writeBurstWav (scratchFolder().getChildFile ("burst20.wav"),
                                     20.0, 2.0, 4.0);
    const auto clip = "<AUDIOCLIP source='" + file.getFullPathName().toStdString() + "' isReversed='1' transpose='12'/>";
    view->viewState.viewX2 = 30.0;
    ASSERT_EQ (send (R"({"cmd":"insertSongClip","track":"a0","pos":0,"length":20,"clip":")" + clip + "\"}"),
               R"({"result": "ok"})");
    settle();

    auto& track = *facade->getAudioTrack (0);
    auto* component = onlyAudioClipView();
    ASSERT_NE (component, nullptr);
    ASSERT_TRUE (dynamic_cast<daw::WaveAudioClip&> (component->getClip()).usesTimeStretchedProxy());

    const int top = rowTop (track);
    const auto fill = clipFill (component->getClip());

    const auto darkPixelsAt = [&] (const juce::Image& image, double editSeconds)
    {
        const int x = laneLeft() + view->viewState.secondsToX (editSeconds, laneWidth());
        int count = 0;

        for (int y = top + 3; y < top + 47; ++y)
            if (image.getPixelAt (x, y).getBrightness() < fill.getBrightness() - 0.1f)
                ++count;

        return count;
    };

    // While its proxy is being made the clip is drawn without a waveform.
    EXPECT_TRUE (component->getThumbnail()->isOutOfDate());
    EXPECT_LT (darkPixelsAt (snapshot(), 4.0 + 17.0), 6);

    // Then the proxy's: the burst where it plays, backwards (the clip starts at edit time 4 s).
    ASSERT_TRUE (pumpUntil ([&] { return ! component->getThumbnail()->isOutOfDate() && component->getThumbnail()->isFullyLoaded(); }));
    settle();
    const auto image = snapshot();
    EXPECT_GT (darkPixelsAt (image, 4.0 + 17.0), 25);
    EXPECT_LT (darkPixelsAt (image, 4.0 + 3.0), 6);
}

TEST_F (ClipViewsTest, AFileNobodyHereWroteShowsItsWaveformAndAMissingOneNone)
{
    // A sound file from a Debian package, when present on this machine.
    const juce::File shipped ("/usr/share/sounds/alsa/Front_Center.wav");

    if (shipped.existsAsFile())
    {
        ASSERT_EQ (send (R"({"cmd":"insertSongClip","track":"a0","pos":0,"audioFile":")" + shipped.getFullPathName().toStdString() + "\"}"),
                   R"({"result": "ok"})");
        settle();
        auto& row = rowOf (*facade->getAudioTrack (0));
        ASSERT_EQ (row.getNumClipComponents(), 1);
        auto* component = dynamic_cast<AudioClipComponent*> (row.getClipComponent (0));
        ASSERT_NE (component->getThumbnail(), nullptr);

        EXPECT_TRUE (pumpUntil ([&] { return component->getThumbnail()->isFullyLoaded(); }));

        EXPECT_GT (component->getThumbnail()->getTotalLength(), 0.5);
    }

    // A clip whose file has gone draws no waveform and does not fail.
    auto& track = *facade->getAudioTrack (1);
    juce::ValueTree gone ("AUDIOCLIP");
    gone.setProperty ("source", "/nonexistent/gone.wav", nullptr);
    ASSERT_NE (track.insertClipWithState (gone, "gone", daw::TrackItem::Type::wave,
                                          { daw::TimeRange::between (4.0, 6.0), 0.0 }, false, false), nullptr);
    settle();
    auto& row = rowOf (track);
    ASSERT_EQ (row.getNumClipComponents(), 1);
    EXPECT_EQ (dynamic_cast<AudioClipComponent*> (row.getClipComponent (0))->getThumbnail(), nullptr);
    snapshot();
}

TEST_F (ClipViewsTest, APressSelectsTheClipWithARedFrame)
{
    insertMidiClip (2.0, {}, 4.0, "Verse");
    const auto x = laneRange (6.0, 10.0);
    const int top = rowTop (track0());
    auto& clip = rowOf (track0()).getClipComponent (0)->getClip();

    const auto before = snapshot();
    EXPECT_FALSE (near (before.getPixelAt (x.getStart() + 1, top + 30), juce::Colours::red, 60));

    auto* pressed = pressAt ({ x.getStart() + 20, top + 30 });
    EXPECT_NE (dynamic_cast<ClipComponent*> (pressed), nullptr);
    EXPECT_TRUE (facade->getSelectionManager().isSelected (&clip));
    settle();

    const auto after = snapshot();
    EXPECT_TRUE (near (after.getPixelAt (x.getStart(), top + 30), juce::Colours::red));
    EXPECT_TRUE (near (after.getPixelAt (x.getStart() + 1, top + 30), juce::Colours::red));
    EXPECT_TRUE (near (after.getPixelAt (x.getStart() + 2, top + 30), clipFill (clip)));

    // A press on the lane beside the clip selects the track: the frame goes round the whole row.
    pressAt ({ x.getEnd() + 40, top + 30 });
    EXPECT_TRUE (facade->getSelectionManager().isSelected (&track0()));
    settle();
    const auto rowSelected = snapshot();
    EXPECT_TRUE (near (rowSelected.getPixelAt (x.getEnd() + 40, top), juce::Colours::red));
    EXPECT_TRUE (near (rowSelected.getPixelAt (10, top + 1), juce::Colours::red));
    EXPECT_TRUE (near (rowSelected.getPixelAt (viewWidth - 10, top + 49), juce::Colours::red));
    EXPECT_FALSE (near (rowSelected.getPixelAt (x.getStart(), top + 30), juce::Colours::red, 60));
}

TEST_F (ClipViewsTest, TheNameSitsInsideTheFrameAboveTheNotesAndReadsOnASelectedRedClip)
{
    facade->song().tempoSequence.getTempo (0)->setBpm (120.0);
    // Note 127, the highest, for the whole clip: it lies at the top of the area below the name.
    insertMidiClip (2.0, { { 127, 0.0, 8.0, 127 } }, 4.0, "Verse");
    ASSERT_EQ (send (R"({"cmd":"updateSongTrack","track":0,"color":"ffff0000"})"), R"({"result": "ok"})");
    const auto x = laneRange (6.0, 10.0);
    const int top = rowTop (track0());
    auto& component = *rowOf (track0()).getClipComponent (0);
    pressAt ({ x.getStart() + 60, top + 40 });
    ASSERT_TRUE (facade->getSelectionManager().isSelected (&component.getClip()));
    settle();

    const auto image = snapshot();
    const auto fill = clipFill (component.getClip());
    const auto name = component.getNameArea() + juce::Point<int> (x.getStart(), top);

    // The name's pixels: unlike the fill, inside the name's strip, never red, and clear of the frame.
    int textPixels = 0, redPixels = 0, leftmost = x.getEnd();

    for (int py = name.getY(); py < name.getBottom(); ++py)
    {
        for (int px = name.getX(); px < x.getStart() + 60; ++px)
        {
            const auto c = image.getPixelAt (px, py);

            if (near (c, fill, 40))
                continue;

            ++textPixels;
            leftmost = juce::jmin (leftmost, px);

            if (c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90)
                ++redPixels;
        }
    }

    EXPECT_GT (textPixels, 30);
    EXPECT_EQ (redPixels, 0);
    EXPECT_GE (leftmost, x.getStart() + ClipComponent::frameWidth + 1);
    EXPECT_TRUE (near (image.getPixelAt (x.getStart(), top + 8), juce::Colours::red));
    EXPECT_TRUE (near (image.getPixelAt (x.getStart() + 1, top + 8), juce::Colours::red));

    // The note's line runs below the name strip, not through it.
    const int middle = x.getStart() + x.getLength() / 2;
    EXPECT_TRUE (near (image.getPixelAt (middle, name.getBottom() - 3), fill, 3));
    const auto onLine = image.getPixelAt (middle, top + component.getContentArea().getY());
    EXPECT_GT (onLine.getGreen(), fill.getGreen() + 100);
}

TEST_F (ClipViewsTest, AltClickLogsWhatTheClipPlays)
{
    facade->song().tempoSequence.getTempo (0)->setBpm (120.0);
    insertMidiClip (0.0, { { 60, 0.0, 1.0, 100 } }, 4.0);
    const auto x = laneRange (4.0, 8.0);

    LogCapture log;
    pressAt ({ x.getStart() + 20, rowTop (track0()) + 40 }, juce::ModifierKeys::altModifier);

    const auto lines = log.getLines();
    ASSERT_GE (lines.size(), 3) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("Clip MIDI channel: ")) << lines[0];
    EXPECT_TRUE (lines.contains (juce::MidiMessage::noteOn (lines[0].getTrailingIntValue(), 60, (juce::uint8) 100).getDescription()))
        << lines.joinIntoString ("\n");

    const auto file = writeBurstWav (scratchFolder().getChildFile ("alt.wav"), 2.0, 0.5, 1.0);
    auto& audioTrack = *facade->getAudioTrack (1);
    auto wave = audioTrack.insertWaveClip ("alt", file, { daw::TimeRange::between (4.0, 6.0), 0.0 }, false);
    settle();

    const auto lines2 = AudioClipComponent::describe (*wave);
    ASSERT_EQ (lines2.size(), 7);
    EXPECT_EQ (lines2[0], "Audio clip original file: " + file.getFullPathName());
    EXPECT_EQ (lines2[1], "Audio clip file: alt.wav");
    EXPECT_EQ (lines2[2], "juce::File length: 2");
    EXPECT_TRUE (lines2[5].startsWith ("loop info:"));
    EXPECT_TRUE (lines2[6].startsWith ("state:<?xml"));

    LogCapture audioLog;
    pressAt ({ laneLeft() + view->viewState.secondsToX (5.0, laneWidth()), rowTop (audioTrack) + 40 }, juce::ModifierKeys::altModifier);
    EXPECT_EQ (audioLog.getLines(), lines2);

    // Without Alt nothing is logged.
    LogCapture quiet;
    pressAt ({ laneLeft() + view->viewState.secondsToX (5.0, laneWidth()), rowTop (audioTrack) + 40 });
    EXPECT_TRUE (quiet.getLines().isEmpty());
}

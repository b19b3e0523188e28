/*
 * Tests racks: instances added to track 0 by menu identifier, rack types in the edit's rack list,
 * wiring between rack pins and plugins, the instance's pin and gain parameters, saving and
 * reloading, removing a type still in use, loops, nesting, and MIDI into a rack. RackEdit plays a
 * 440 Hz note for a second into racks appended after the track's plugins. Most tests compare a
 * rendered level in dB with a dry render. RackWiring pans the track hard left and strips every
 * non-MIDI wire, so each test sets up its own audio wiring.
 */
#include "SynthEditFixture.h"
#include "AudioMeasure.h"

#include "daw/plugins/RackInstance.h"
#include "daw/plugins/ReverbPlugin.h"

namespace daw::test
{

namespace
{
    double rmsOfChannel (const juce::AudioBuffer<float>& b, int channel, double from, double to)
    {
        // Converts seconds to sample indices at testSampleRate and clamps the end to the buffer,
        // so a range past the render is cut short.
        const auto first = (int) (from * testSampleRate), last = juce::jmin (b.getNumSamples(), (int) (to * testSampleRate));
        return b.getRMSLevel (channel, first, last - first);
    }

    // The -200 dB floor gives silence a finite level, which the wiring cases below compare
    // against.
    double levelDb (double rms)     { return juce::Decibels::gainToDecibels (rms, -200.0); }

    // Compares two channels only, over a's length.
    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float worst = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

        return worst;
    }

    // The identifier picks the rack: "rackpreset::-1" makes a new rack type, while "RACK__n" uses
    // the existing type at index n.
    juce::PluginDescription describe (const juce::String& identifier)
    {
        juce::PluginDescription d;
        d.fileOrIdentifier = identifier;
        d.pluginFormatName = "TracktionInternal";
        d.category = RackInstance::xmlTypeName;
        return d;
    }
}

/** Track 0 plays a 440 Hz sine for a second; racks go at the end of its plugins, after its
    volume and level plugins. */
struct RackEdit : public SynthEdit
{
    RackEdit()
    {
        addNoteClip (track (0), 0.0, 1.0, 69, 1);
    }

    RackInstance* addRack (const juce::String& identifier)
    {
        auto p = edit->getPluginCache().createNewPlugin (RackInstance::xmlTypeName, describe (identifier));
        track (0).pluginList.insertPlugin (p, -1, nullptr);
        // Null when the cache refuses the identifier, since createNewPlugin then returns nothing.
        return dynamic_cast<RackInstance*> (p.get());
    }

    VolumeAndPanPlugin* addVolumeTo (RackType& rack, float dB)
    {
        auto p = edit->getPluginCache().createNewPlugin (VolumeAndPanPlugin::xmlTypeName, {});
        // With the default arguments the volume is wired in series, as the six connections checked
        // later show.
        rack.addPlugin (p);
        auto* volume = dynamic_cast<VolumeAndPanPlugin*> (p.get());
        volume->setVolumeDb (dB);
        return volume;
    }

    juce::AudioBuffer<float> render()       { return renderEdit (*edit, 0.0, 1.0); }
    // Measured from 0.1 to 0.9 s, away from the note's start and end.
    double renderedDb()                     { return levelDb (rmsBetween (render(), 0.1, 0.9)); }
};

//==============================================================================
TEST_F (RackEdit, NewEmptyRackFromTheMenuIdentifierPassesAudioUnchanged)
{
    const auto before = render();
    ASSERT_GT (rmsBetween (before, 0.1, 0.9), 0.1);

    auto* rack = addRack ("rackpreset::-1");
    ASSERT_NE (rack, nullptr);
    ASSERT_EQ (edit->getRackList().size(), 1);

    auto type = edit->getRackList().getRackType (0);
    EXPECT_EQ (type->getName(), "Rack 1");
    EXPECT_EQ (rack->getRackTypeID(), type->rackID);
    EXPECT_EQ (rack->getName(), "Rack 1");
    EXPECT_EQ (type->getInputNames(), juce::StringArray ({ "midi in", "left in", "right in" }));
    EXPECT_EQ (type->getOutputNames(), juce::StringArray ({ "midi out", "left out", "right out" }));
    // One wire per pin pair: MIDI, left and right inputs straight to the matching outputs.
    EXPECT_EQ (type->getConnections().size(), 3);
    EXPECT_TRUE (edit->state.getChildWithName ("RACKS").getChildWithName ("RACK").isValid());

    const auto after = render();
    // The empty rack passes audio through to within 1e-6 of the render without it.
    EXPECT_LT (maxDifference (before, after), 1.0e-6f);
    EXPECT_NEAR (frequencyBetween (after, 0.1, 0.9), 440.0, 0.5);
}

TEST_F (RackEdit, MenuIdentifiersChooseOrCreateRackTypes)
{
    addRack ("rackpreset::-1");
    addRack ("rackpreset::-1");
    // Renaming index 1 shows that RACK__1 below picks up an existing type by index, not a new one.
    edit->getRackList().getRackType (1)->setName ("Second");

    auto* second = addRack ("RACK__1");
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getRackTypeID(), edit->getRackList().getRackType (1)->rackID);
    EXPECT_EQ (second->getName(), "Second");
    EXPECT_EQ (edit->getRackList().getNames(), juce::StringArray ({ "Rack 1", "Second" }));

    auto& cache = edit->getPluginCache();

    // Refused: an index past the two types, a negative or non-numeric index, a missing index, a
    // preset other than -1, an empty identifier and an unrelated one. None of them adds a rack
    // type.
    for (auto* refused : { "RACK__2", "RACK__-1", "RACK__x", "RACK__", "rackpreset::3", "", "1_trkbuiltin" })
        EXPECT_EQ (cache.createNewPlugin (RackInstance::xmlTypeName, describe (refused)), nullptr) << refused;

    EXPECT_EQ (edit->getRackList().size(), 2);
}

TEST_F (RackEdit, VolumeInsideARackSetsTheLevel)
{
    const auto dry = renderedDb();
    auto* rack = addRack ("rackpreset::-1");
    auto type = edit->getRackList().getRackTypeForID (rack->getRackTypeID());
    auto* volume = addVolumeTo (*type, -6.0f);

    // Wired in series: inputs -> volume -> outputs, pin for pin.
    EXPECT_EQ (type->getConnections().size(), 6);
    EXPECT_EQ (type->getPlugins().size(), 1);

    for (float dB : { -6.0f, -12.0f, 0.0f, 3.0f })
    {
        volume->setVolumeDb (dB);
        // Boosts work too: at +3 dB the level rises by 3 dB within 0.05.
        EXPECT_NEAR (renderedDb() - dry, dB, 0.05) << dB;
    }
}

TEST_F (RackEdit, ChangesToARunningRackReachTheAudio)
{
    auto* rack = addRack ("rackpreset::-1");
    auto type = edit->getRackList().getRackType (0);
    // Prepared once; later changes to the rack must reach this graph without a rebuild.
    auto graph = makePreparedGraph (*edit);

    juce::AudioBuffer<float> out (2, 512);
    auto block = makeBlock (out, 512);

    auto levelOfNextBlocks = [&]
    {
        double sumOfSquares = 0.0;

        for (int i = 0; i < 8; ++i)
        {
            out.clear();
            graph->process (block);
            block.editTime += 512 / testSampleRate;
            sumOfSquares += juce::square (out.getRMSLevel (0, 0, 512));
        }

        // Mean of the squared block RMS values, then the square root, gives the RMS of all 4096
        // samples.
        return levelDb (std::sqrt (sumOfSquares / 8.0));
    };

    levelOfNextBlocks();    // past the note's start
    const auto unity = levelOfNextBlocks();

    // A plugin added to a rack that a graph is already running.
    auto* volume = addVolumeTo (*type, -12.0f);
    EXPECT_TRUE (rack->isRunningRack());
    EXPECT_NEAR (levelOfNextBlocks() - unity, -12.0, 0.1);

    volume->setVolumeDb (-20.0f);
    levelOfNextBlocks();    // the fader ramps over a block
    EXPECT_NEAR (levelOfNextBlocks() - unity, -20.0, 0.1);

    type->removePlugin (*volume);
    EXPECT_EQ (type->getConnections().size(), 0);
    // Removing the only plugin takes its wires with it, leaving none of the default straight
    // wires, so the output is silent.
    EXPECT_LT (levelOfNextBlocks(), -100.0);     // nothing wired any more
}

TEST_F (RackEdit, TwoInstancesOfOneRackTypeEachApplyIt)
{
    const auto dry = renderedDb();
    auto* first = addRack ("rackpreset::-1");
    addVolumeTo (*edit->getRackList().getRackType (0), -6.0f);
    auto* second = addRack ("RACK__0");

    ASSERT_NE (second, nullptr);
    EXPECT_NE (first, second);
    EXPECT_EQ (first->getRackTypeID(), second->getRackTypeID());
    EXPECT_EQ (edit->getRackList().size(), 1);
    // The two instances run in series on the track, so -6 dB each gives -12 dB.
    EXPECT_NEAR (renderedDb() - dry, -12.0, 0.05);

    // One instance off: the other still applies the rack.
    second->setEnabled (false);
    EXPECT_NEAR (renderedDb() - dry, -6.0, 0.05);
}

TEST_F (RackEdit, RackSurvivesSavingAndReloading)
{
    const auto dry = renderedDb();
    auto* rack = addRack ("rackpreset::-1");
    auto type = edit->getRackList().getRackType (0);
    type->setName ("Quiet");
    addVolumeTo (*type, -9.0f);
    // leftOutDb on the instance acts after the rack, on the left channel only.
    rack->leftOutDb->setParameter (-3.0f, juce::sendNotification);

    auto reloaded = saveAndReload (*engine, *edit);
    ASSERT_EQ (reloaded->getRackList().size(), 1);

    auto reloadedType = reloaded->getRackList().getRackType (0);
    EXPECT_EQ (reloadedType->getName(), "Quiet");
    EXPECT_EQ (reloadedType->rackID, type->rackID);
    EXPECT_EQ (reloadedType->getConnections(), type->getConnections());
    ASSERT_EQ (reloadedType->getPlugins().size(), 1);
    EXPECT_NEAR (dynamic_cast<VolumeAndPanPlugin&> (*reloadedType->getPlugins()[0]).getVolumeDb(), -9.0f, 0.01f);

    auto* reloadedRack = getAudioTracks (*reloaded)[0]->pluginList.findLastOfType<RackInstance>();
    ASSERT_NE (reloadedRack, nullptr);
    EXPECT_EQ (reloadedRack->getRackTypeID(), type->rackID);

    // Left: -9 in the rack, -3 after it; right: -9.
    const auto out = renderEdit (*reloaded, 0.0, 1.0);
    // Left is -9 from the rack plus -3 from leftOutDb, giving -12; right gets only the rack's -9.
    EXPECT_NEAR (levelDb (rmsOfChannel (out, 0, 0.1, 0.9)) - dry, -12.0, 0.05);
    EXPECT_NEAR (levelDb (rmsOfChannel (out, 1, 0.1, 0.9)) - dry, -9.0, 0.05);

    // New ids do not collide with the rack's.
    EXPECT_GT (reloaded->createNewItemID().id, type->rackID.id);
}

TEST_F (RackEdit, RemovingARackTypeInUseLeavesItsInstancesPassingAudio)
{
    const auto before = render();
    auto* rack = addRack ("rackpreset::-1");
    auto type = edit->getRackList().getRackType (0);
    addVolumeTo (*type, -20.0f);

    // Once while a graph runs the rack, once for a graph built afterwards.
    auto graph = makePreparedGraph (*edit);
    juce::AudioBuffer<float> out (2, 44100);
    out.clear();
    auto block = makeBlock (out, 44100);
    block.allNotesOff = true;

    edit->getRackList().removeRackType (type);
    EXPECT_EQ (edit->getRackList().size(), 0);
    EXPECT_FALSE (rack->isRunningRack());
    // With no type, the instance falls back to the plain name "Rack".
    EXPECT_EQ (rack->getName(), "Rack");

    graph->process (block);
    EXPECT_LT (maxDifference (before, out), 1.0e-6f);
    EXPECT_LT (maxDifference (before, render()), 1.0e-6f);

    // A rack type that comes back under the same id is picked up again.
    edit->getRackList().state.appendChild (type->state, nullptr);
    EXPECT_TRUE (rack->isRunningRack());
}

//==============================================================================
/** Track 0's own fader pans hard left, so the rack gets the sine on its left input only. */
struct RackWiring : public RackEdit
{
    RackWiring()
    {
        track (0).getVolumePlugin()->setPan (-1.0f);
        rack = addRack ("rackpreset::-1");
        type = edit->getRackList().getRackType (0);

        // Pin 0 is the MIDI pin, so only MIDI wires remain.
        for (auto c : type->getConnections())
            if (c.sourcePin != 0)
                type->removeConnection (c.source, c.sourcePin, c.dest, c.destPin);
    }

    /** Left and right output levels in dB relative to the left input. */
    std::pair<double, double> outputLevels()
    {
        const auto out = render();
        // Both levels are relative to reference, which each test sets from straight wiring first.
        return { levelDb (rmsOfChannel (out, 0, 0.1, 0.9)) - reference, levelDb (rmsOfChannel (out, 1, 0.1, 0.9)) - reference };
    }

    RackInstance* rack = nullptr;
    RackType::Ptr type;
    double reference = 0.0;
};

TEST_F (RackWiring, WiresDecideWhereTheAudioGoes)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> wires;    // input pin -> output pin
        double left, right;                         // dB; -200 = silent
    };

    const Case cases[] = {
        { "straight",  { { 1, 1 }, { 2, 2 } },           0.0, -200.0 },
        { "crossed",   { { 1, 2 }, { 2, 1 } },        -200.0,    0.0 },
        { "left to both", { { 1, 1 }, { 1, 2 } },        0.0,    0.0 },
        { "doubled",   { { 1, 1 }, { 1, 1 }, { 2, 1 } }, 0.0, -200.0 },    // the repeated wire is refused
        { "none",      {},                            -200.0, -200.0 },
    };

    type->addConnection (type->rackID, 1, type->rackID, 1);
    type->addConnection (type->rackID, 2, type->rackID, 2);
    reference = levelDb (rmsOfChannel (render(), 0, 0.1, 0.9));
    ASSERT_GT (reference, -20.0);

    for (auto& c : cases)
    {
        for (auto w : type->getConnections())
            if (w.sourcePin != 0)
                type->removeConnection (w.source, w.sourcePin, w.dest, w.destPin);

        for (auto [from, to] : c.wires)
            type->addConnection (type->rackID, from, type->rackID, to);

        const auto [left, right] = outputLevels();
        // Silent cases get 100 dB of tolerance against -200, so anything at or below -100 dB
        // passes; e.g. a measured -150 is 50 away.
        EXPECT_NEAR (juce::jmax (left, -200.0), c.left, c.left < -100 ? 100.0 : 0.05) << c.name;
        EXPECT_NEAR (juce::jmax (right, -200.0), c.right, c.right < -100 ? 100.0 : 0.05) << c.name;
    }
}

TEST_F (RackWiring, PinsAndGainsOfTheInstanceApply)
{
    type->addConnection (type->rackID, 1, type->rackID, 1);
    type->addConnection (type->rackID, 2, type->rackID, 2);
    reference = levelDb (rmsOfChannel (render(), 0, 0.1, 0.9));

    rack->leftInDb->setParameter (-6.0f, juce::sendNotification);
    EXPECT_NEAR (outputLevels().first, -6.0, 0.05);

    // Dry and wet together: the input at -6 dB through the rack plus the input itself.
    rack->dryGain->setParameter (1.0f, juce::sendNotification);
    // Dry at unity plus wet at -6 dB sums amplitudes: 1 + 0.5012 = 1.5012, about +3.53 dB.
    EXPECT_NEAR (outputLevels().first, levelDb (1.0 + 0.5012), 0.05);

    // The track's left channel into the rack's right input, read back from the right output.
    rack->dryGain->setParameter (0.0f, juce::sendNotification);
    rack->leftInDb->setParameter (0.0f, juce::sendNotification);
    rack->state.setProperty ("leftTo", 2, nullptr);
    rack->state.setProperty ("leftFrom", 2, nullptr);
    // leftTo sends the track's left into rack input 2 and leftFrom reads rack output 2 back; the
    // straight 2 to 2 wire passes it at 0 dB.
    EXPECT_NEAR (outputLevels().first, 0.0, 0.05);

    // A pin the rack does not have gives silence, never a crash.
    rack->state.setProperty ("leftFrom", 9, nullptr);
    EXPECT_LT (outputLevels().first, -100.0);
}

TEST_F (RackWiring, LoopsAndBadWiresAreLeftOut)
{
    auto a = edit->getPluginCache().createNewPlugin (VolumeAndPanPlugin::xmlTypeName, {});
    auto b = edit->getPluginCache().createNewPlugin (VolumeAndPanPlugin::xmlTypeName, {});
    // Both volumes are wired by hand below; b sits at -6 dB.
    type->addPlugin (a, false);
    type->addPlugin (b, false);
    dynamic_cast<VolumeAndPanPlugin&> (*b).setVolumeDb (-6.0f);

    const auto rackID = type->rackID;
    const auto aID = a->itemID(), bID = b->itemID();

    EXPECT_TRUE (type->addConnection (rackID, 1, aID, 1));
    EXPECT_TRUE (type->addConnection (aID, 1, bID, 1));
    EXPECT_TRUE (type->addConnection (bID, 1, rackID, 1));
    EXPECT_TRUE (type->addConnection (bID, 1, aID, 1));          // closes a loop: accepted, not run
    EXPECT_FALSE (type->addConnection (aID, 1, aID, 1));         // a plugin into itself
    EXPECT_FALSE (type->addConnection (aID, 3, rackID, 1));      // no such plugin pin
    EXPECT_FALSE (type->addConnection (rackID, 5, aID, 1));      // no such rack pin
    EXPECT_FALSE (type->addConnection ({ 999999 }, 1, aID, 1));  // nobody
    EXPECT_FALSE (type->addConnection (aID, 1, bID, 1));         // there already

    // Wires written straight into the tree are not checked: the rack leaves out what it can't run.
    type->state.appendChild (RackConnection { { 424242 }, 1, rackID, 2 }.toState(), nullptr);
    type->state.appendChild (RackConnection { rackID, 0, rackID, 2 }.toState(), nullptr);

    // A reference from before the loop: input -> a -> b (-6 dB) -> output, once.
    type->removeConnection (bID, 1, aID, 1);
    const auto expected = render();
    type->addConnection (bID, 1, aID, 1);
    const auto looped = render();

    EXPECT_GT (rmsOfChannel (looped, 0, 0.1, 0.9), 0.05);
    EXPECT_TRUE (std::isfinite (looped.getMagnitude (0, 0, looped.getNumSamples())));
    // The looped render matches the loop-free reference within 1e-6 and stays finite, so the wire
    // closing the loop is skipped, not fed back.
    EXPECT_LT (maxDifference (expected, looped), 1.0e-6f);
}

TEST_F (RackEdit, RacksInsideRacksAreRefusedAndNeverRun)
{
    const auto before = render();
    addRack ("rackpreset::-1");
    auto type = edit->getRackList().getRackType (0);
    auto self = edit->getPluginCache().createNewPlugin (RackInstance::xmlTypeName, describe ("RACK__0"));
    ASSERT_NE (self, nullptr);

    // The instance refers to the rack type it would go into.
    EXPECT_FALSE (type->addPlugin (self));

    // Put there through the tree, and wired in, the inner instance is left out with its wires.
    type->state.addChild (self->state, 0, nullptr);
    type->addConnection (type->rackID, 1, self->itemID(), 1);
    type->addConnection (self->itemID(), 1, type->rackID, 1);
    // The inner instance and its wires are left out, leaving the default straight wires; output
    // matches the render with no rack.
    EXPECT_LT (maxDifference (before, render()), 1.0e-6f);
}

TEST_F (RackEdit, MidiReachesASynthInsideARack)
{
    // The synth moves from the track into a rack: the track's notes reach it through the MIDI pin.
    track (0).pluginList.removePlugin (synth);
    const auto before = renderedDb();
    // Without its synth, track 0 is silent.
    EXPECT_LT (before, -100.0);

    auto* rack = addRack ("rackpreset::-1");
    auto type = edit->getRackList().getRackType (0);
    // The rack's MIDI input pin brings the track's note to the synth, giving a 440 Hz tone again.
    type->addPlugin (synth);
    EXPECT_NE (rack, nullptr);

    const auto out = render();
    EXPECT_NEAR (frequencyBetween (out, 0.1, 0.9), 440.0, 0.5);
    EXPECT_GT (rmsBetween (out, 0.1, 0.9), 0.1);
}

} // namespace daw::test

/*
 * Checks how the render graph is split into track groups that can render independently, and that
 * rendering on two threads gives the same samples as on one. TwoSynthEdit adds a second synth on
 * track 3 with track 4 feeding it, and names tracks t0 to t5. Each parameterised case changes the
 * routing, then compares the groups by track name. Aux sends or returns, or routing everything
 * into one tree, must leave no groups at all.
 */
#include "DawTestHelpers.h"
#include "TestPlugins.h"
#include "AudioMeasure.h"
#include "SynthEditFixture.h"
#include "daw/graph/IndependentTrackGroups.h"
#include "daw/plugins/AuxReturnPlugin.h"
#include "daw/plugins/AuxSendPlugin.h"

#include <set>

namespace daw::test
{

namespace
{
    /** Tracks 0 and 3 hold sine synths; 1 and 2 feed track 0, 4 feeds track 3; 5 plays on its own. */
    struct TwoSynthEdit : public SynthEdit
    {
        TwoSynthEdit()
        {
            // Six tracks; only track 3's synth and track 4's routing are set up here.
            edit->ensureNumberOfAudioTracks (6);
            addPlugin (track (3), SineSynth::xmlTypeName);
            track (4).getOutput().setOutputToTrack (&track (3));

            // The names let groupsByName compare groups by track rather than by node index.
            for (int i = 0; i < 6; ++i)
                track (i).setName ("t" + juce::String (i));
        }

        /** Each group as the set of its tracks' names. */
        std::set<std::set<juce::String>> groupsByName()
        {
            // Built with default options and never prepared, since only nodes and masterPlugins
            // are read.
            auto graph = buildRenderGraph (*edit, {});
            std::set<std::set<juce::String>> result;

            // Each group holds indexes into graph->nodes. A set of sets ignores the order of
            // groups and of tracks within them.
            for (auto& group : findIndependentTrackGroups (graph->nodes, graph->masterPlugins))
            {
                std::set<juce::String> names;

                for (auto index : group)
                    names.insert (graph->nodes[(size_t) index].name);

                result.insert (names);
            }

            return result;
        }
    };

    struct GroupCase
    {
        const char* name;
        std::function<void (TwoSynthEdit&)> change;
        std::set<std::set<juce::String>> expected;    // empty: rendered in one piece
    };
}

class IndependentGroups : public TwoSynthEdit, public ::testing::WithParamInterface<GroupCase> {};

TEST_P (IndependentGroups, FollowTheRoutingAndRefuseSharedPaths)
{
    // The routing change is made before the graph is built inside groupsByName.
    GetParam().change (*this);
    EXPECT_EQ (groupsByName(), GetParam().expected);
}

// Cases: moving track 2's output to track 3 moves t2 into t3's group; any aux send or return gives
// no split; routing tracks 3 and 5 into track 0 leaves one tree and nothing to split. The last
// argument names each case after its name field.
INSTANTIATE_TEST_SUITE_P (Daw, IndependentGroups, ::testing::Values (
    GroupCase { "eachSynthWithItsSources", [] (TwoSynthEdit&) {},
                { { "t0", "t1", "t2" }, { "t3", "t4" }, { "t5" } } },
    GroupCase { "rerouted", [] (TwoSynthEdit& e) { e.track (2).getOutput().setOutputToTrack (&e.track (3)); },
                { { "t0", "t1" }, { "t2", "t3", "t4" }, { "t5" } } },
    GroupCase { "auxSend", [] (TwoSynthEdit& e) { e.addPlugin (e.track (5), AuxSendPlugin::xmlTypeName); }, {} },
    GroupCase { "auxReturn", [] (TwoSynthEdit& e) { e.addPlugin (e.track (1), AuxReturnPlugin::xmlTypeName); }, {} },
    GroupCase { "oneTreeOnly", [] (TwoSynthEdit& e)
                {
                    for (auto i : { 3, 5 })
                        e.track (i).getOutput().setOutputToTrack (&e.track (0));
                }, {} }
), [] (const auto& info) { return std::string (info.param.name); });

TEST_F (TwoSynthEdit, TwoThreadsRenderExactlyWhatOneRenders)
{
    // Notes 69, 76 and 81 on the three source tracks, overlapping between 0.5 and 1.0 s.
    addNoteClip (track (1), 0.0, 1.0, 69, 1);
    addNoteClip (track (2), 0.5, 1.5, 76, 1);
    addNoteClip (track (4), 0.2, 1.8, 81, 1);
    auto gain = addPlugin (track (3), GainPlugin::xmlTypeName);
    gain->state.setProperty ("gain", 0.5, nullptr);
    track (3).pluginList.insertPlugin (gain, -1, nullptr);

    RenderGraphOptions twoThreads;
    twoThreads.numRenderThreads = 2;
    // Both renders cover 0 to 2 s; only the thread count differs.
    const auto one = renderEdit (*edit, 0.0, 2.0);
    const auto two = renderEdit (*edit, 0.0, 2.0, twoThreads);

    // Guards against two silent renders that would compare equal for no reason.
    ASSERT_GT (rmsBetween (one, 0.3, 0.9), 0.05);
    ASSERT_EQ (one.getNumSamples(), two.getNumSamples());

    // memcmp demands bit-identical samples, not just close values.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (one.getReadPointer (ch), two.getReadPointer (ch), sizeof (float) * (size_t) one.getNumSamples()), 0)
            << "channel " << ch;

    // Both synths and the halved one are heard: 440, 659 and 880 Hz at once.
    EXPECT_GT (rmsBetween (two, 0.6, 0.9), rmsBetween (two, 0.3, 0.45));
}

} // namespace daw::test

/*
 * Tests AutomatableParameter against a juce::ValueTree. The parameter reads its value from one
 * property of the tree and falls back to its default while that property is absent. It clamps
 * every value to its range, writes set values back to the tree and tells listeners of changes. The
 * fixture gives each test a fresh PLUGIN tree, a parameter with range 0 to 1 and default 0.25
 * stored under "wet", and an attached CountingListener.
 */
#include "daw/plugins/AutomatableParameter.h"

#include <gtest/gtest.h>

using namespace daw;

namespace
{

struct CountingListener : AutomatableParameter::Listener
{
    // Records the value the parameter reports at the moment of notification, not at the end of the
    // test.
    void currentValueChanged (AutomatableParameter& p) override
    {
        ++calls;
        lastValue = p.getCurrentValue();
    }

    int calls = 0;
    float lastValue = 0.0f;
};

struct AutomatableParameterTest : ::testing::Test
{
    juce::ValueTree state { "PLUGIN" };
    AutomatableParameter::Ptr param { new AutomatableParameter ("wet level", "Wet Level", state, "wet",
                                                                { 0.0f, 1.0f }, 0.25f) };
    CountingListener listener;

    // The listener is removed in TearDown because it is declared after the parameter and so is
    // destroyed before it.
    void SetUp() override      { param->addListener (&listener); }
    void TearDown() override   { param->removeListener (&listener); }
};

} // namespace

TEST_F (AutomatableParameterTest, ReadsTheDefaultUntilTheStateHoldsAValue)
{
    EXPECT_FLOAT_EQ (param->getCurrentValue(), 0.25f);
    EXPECT_FALSE (state.hasProperty ("wet"));
    EXPECT_EQ (param->paramID, "wet level");
}

TEST_F (AutomatableParameterTest, SetParameterHoldsTheRangeStoresAndNotifies)
{
    // 3.0 lies above the range 0 to 1, so it is held at 1 both in the getter and in the tree.
    param->setParameter (3.0f, juce::sendNotification);

    EXPECT_FLOAT_EQ (param->getCurrentValue(), 1.0f);
    EXPECT_FLOAT_EQ ((float) state["wet"], 1.0f);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_FLOAT_EQ (listener.lastValue, 1.0f);
}

TEST_F (AutomatableParameterTest, DontSendNotificationStillStoresTheValue)
{
    param->setParameter (0.75f, juce::dontSendNotification);

    EXPECT_FLOAT_EQ (param->getCurrentValue(), 0.75f);
    EXPECT_FLOAT_EQ ((float) state["wet"], 0.75f);
    EXPECT_EQ (listener.calls, 0);
}

TEST_F (AutomatableParameterTest, ChangesOfTheTreeFromOutsideAreFollowed)
{
    juce::UndoManager undo;
    state.setProperty ("wet", 0.5f, &undo);
    EXPECT_FLOAT_EQ (param->getCurrentValue(), 0.5f);

    undo.undo();
    EXPECT_FLOAT_EQ (param->getCurrentValue(), 0.25f);   // property gone: the default again
    // Two notifications: one for setting the property and one for the undo that removed it.
    EXPECT_EQ (listener.calls, 2);

    // Values written straight into the tree are clamped on reading, so -4 reads as the range
    // start, 0.
    state.setProperty ("wet", -4.0f, nullptr);           // out of range in the tree
    EXPECT_FLOAT_EQ (param->getCurrentValue(), 0.0f);
}

TEST_F (AutomatableParameterTest, OtherPropertiesAndChildTreesAreIgnored)
{
    juce::ValueTree child ("CHILD");
    state.appendChild (child, nullptr);
    child.setProperty ("wet", 0.9f, nullptr);
    state.setProperty ("dry", 0.9f, nullptr);

    EXPECT_FLOAT_EQ (param->getCurrentValue(), 0.25f);
    EXPECT_EQ (listener.calls, 0);
}

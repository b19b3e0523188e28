#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

// The engine keeps its data and scratch folders under the home folder and deletes the scratch
// folder when it ends; each test process gets a home of its own so parallel runs never share one.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    std::string home = "/tmp/tembrel-facade-XXXXXX";

    if (mkdtemp (home.data()) != nullptr)
        setenv ("HOME", home.c_str(), 1);

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

// The engine keeps its data folder under the home folder and its scratch folder under the temp
// folder, and deletes the scratch folder when it ends; each test process gets both of its own, so
// it never deletes what another engine (a parallel test, a running program) is writing.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    std::string home = "/tmp/tembrel-clips-XXXXXX";

    if (mkdtemp (home.data()) != nullptr)
    {
        setenv ("HOME", home.c_str(), 1);
        setenv ("TMPDIR", home.c_str(), 1);
    }

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}

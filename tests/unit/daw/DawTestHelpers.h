#pragma once

#include "daw/daw.h"

#include <gtest/gtest.h>

namespace daw::test
{

/** An engine and a fresh edit, as the application makes them. */
struct EditFixture : public ::testing::Test
{
    EditFixture();
    ~EditFixture() override;

    AudioTrack& track (int index)    { return *getAudioTracks (*edit)[index]; }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Edit> edit;
};

std::unique_ptr<Edit> createTestEdit (Engine&);

/** The edit's state written out as text and read back into a new edit, as saving and loading
    the edit's file does. */
std::unique_ptr<Edit> saveAndReload (Engine&, Edit&);

/** A clip state tree from XML text, as the controlling application sends it. */
juce::ValueTree treeFromXml (const juce::String&);

/** The files this process's engines have written into the temporary folder. Engines in other
    processes (tests running beside this one) share that folder but name their folders after their
    own process. */
int countFilesWrittenByThisProcess (const juce::File& temporaryFolder);

} // namespace daw::test

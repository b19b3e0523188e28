/*
 * Builds a fresh CountingFacade for each test and destroys it with the test, together with a
 * scratch folder. It can replace the audio device with the test device, run that device block by
 * block while collecting the first output channel, pump the message loop so queued broadcasts and
 * timers run, and load a generated SoundFont into every SoundfontSynth of an edit.
 */
#include "FacadeFixture.h"

#include "support/TinySoundFont.h"

#include "engine/synth/SoundfontSynth.h"

#include "daw/model/EditUtilities.h"

namespace facadetests
{

FacadeFixture::FacadeFixture()
{
    facade = std::make_unique<CountingFacade> (nullptr);
}

FacadeFixture::~FacadeFixture()
{
    // The facade is destroyed before its scratch folder is deleted.
    facade.reset();
    scratch.getFile().deleteRecursively();
}

juce::File FacadeFixture::scratchFolder()
{
    // TemporaryFile gives only a path, so the folder is created here. Calling this again finds the
    // folder already there.
    const auto folder = scratch.getFile();
    folder.createDirectory();
    return folder;
}

void FacadeFixture::openTestDevice (double sampleRate, int blockSize)
{
    auto& manager = facade->getAudioDeviceManager();
    // Registers a device type with one device, "Test 2x2", with 2 inputs and 2 outputs.
    manager.addAudioDeviceType (std::make_unique<daw::TestAudioIODeviceType> (
        juce::Array<daw::TestAudioIODeviceType::DeviceSpec> { { "Test 2x2", 2, 2 } }));
    manager.setCurrentAudioDeviceType ("Test", true);

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.inputDeviceName = "Test 2x2";
    setup.outputDeviceName = "Test 2x2";
    setup.sampleRate = sampleRate;
    setup.bufferSize = blockSize;
    // The channel sets are given explicitly, so that both inputs and both outputs are enabled.
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, 2, true);
    setup.outputChannels.setRange (0, 2, true);

    const auto error = manager.setAudioDeviceSetup (setup, true);
    ASSERT_TRUE (error.isEmpty()) << error;

    // Null if the current device is not the test device, and the assertion stops the helper.
    device = dynamic_cast<daw::TestAudioIODevice*> (manager.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    // Pumps so that the device manager's change broadcasts are delivered before the test goes on.
    pump (100);
}

void FacadeFixture::run (int numSamples)
{
    ASSERT_NE (device, nullptr);
    const int blockSize = device->getCurrentBufferSizeSamples();
    juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);

    // Runs whole blocks only, so the count rounds up. For example, 1000 samples with 480-sample
    // blocks runs 3 blocks and appends 1440 samples.
    for (int done = 0; done < numSamples; done += blockSize)
    {
        in.clear();
        ASSERT_TRUE (device->processBlock (in, out));
        // Only channel 0 is appended to output, which keeps growing across calls.
        output.insert (output.end(), out.getReadPointer (0), out.getReadPointer (0) + blockSize);
    }
}

void FacadeFixture::pump (int milliseconds)
{
    // Runs queued messages and timers for the given number of milliseconds.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void FacadeFixture::useTinySoundFont (daw::Edit& edit)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("soundfonts");
    // The SoundFont is written into a "soundfonts" folder under the home directory.
    auto file = tembrel::test::writeTinySoundFont (folder);

    for (auto* track : daw::getAudioTracks (edit))
        for (auto* plugin : track->pluginList)
            if (auto* synth = dynamic_cast<daw::SoundfontSynth*> (plugin))
                ASSERT_TRUE (synth->loadSoundfont (file));
}

// Returns the names in the order daw::getAudioTracks gives them.
juce::StringArray trackNames (const daw::Edit& edit)
{
    juce::StringArray names;

    for (auto* track : daw::getAudioTracks (edit))
        names.add (track->getName());

    return names;
}

} // namespace facadetests

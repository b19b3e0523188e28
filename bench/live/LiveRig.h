#pragma once

#include "daw/daw.h"
#include "daw/devices/DeviceManager.h"
#include "support/TestAudioDeviceType.h"
#include "engine/synth/SoundfontSynth.h"

namespace tembrel::bench
{

/** An engine with the test device open at a rate and block size, with all its inputs (two by
    default) and two outputs active, and a fresh edit; the benchmark calls the device's callback
    itself. The edit's file lies in a scratch folder of its own, removed with the rig, because
    recorded takes are written beside it. */
struct LiveRig
{
    LiveRig (double sampleRate, int blockSize, int numInputs = 2)
    {
        engine.getPluginManager().createBuiltInType<daw::SoundfontSynth>();
        auto& manager = engine.getDeviceManager().deviceManager;
        manager.addAudioDeviceType (std::make_unique<daw::TestAudioIODeviceType> (
            juce::Array<daw::TestAudioIODeviceType::DeviceSpec> { { "Test Device", numInputs, 2 } }));
        manager.setCurrentAudioDeviceType ("Test", true);
        auto setup = manager.getAudioDeviceSetup();
        setup.sampleRate = sampleRate;
        setup.bufferSize = blockSize;
        setup.inputDeviceName = setup.outputDeviceName = "Test Device";
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.inputChannels.clear();
        setup.inputChannels.setRange (0, numInputs, true);
        setup.outputChannels.clear();
        setup.outputChannels.setRange (0, 2, true);
        manager.setAudioDeviceSetup (setup, true);
        device = dynamic_cast<daw::TestAudioIODevice*> (manager.getCurrentAudioDevice());
    }

    ~LiveRig()
    {
        edit.reset();
        scratchFolder.deleteRecursively();
    }

    daw::Engine engine { "LiveBench" };
    daw::ProjectItemID id = daw::ProjectItemID::createNewID (0);
    juce::File scratchFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getNonexistentChildFile ("tembrel_live_bench", {}, false);
    std::unique_ptr<daw::Edit> edit = makeEdit();
    daw::TestAudioIODevice* device = nullptr;

private:
    std::unique_ptr<daw::Edit> makeEdit()
    {
        scratchFolder.createDirectory();
        daw::Edit::Options options { engine, daw::loadEditFromFile (engine, {}, id), id };
        options.editFileRetriever = [file = scratchFolder.getChildFile ("song")] { return file; };
        return std::make_unique<daw::Edit> (options);
    }
};

} // namespace tembrel::bench

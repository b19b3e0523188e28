#pragma once

#include "daw/daw.h"
#include "daw/devices/DeviceManager.h"
#include "support/TestAudioDeviceType.h"
#include "engine/synth/SoundfontSynth.h"

namespace tembrel::bench
{

/** An engine with the test device open at a rate and block size, and a fresh edit; the benchmark
    calls the device's callback itself. */
struct LiveRig
{
    LiveRig (double sampleRate, int blockSize)
    {
        engine.getPluginManager().createBuiltInType<daw::SoundfontSynth>();
        auto& manager = engine.getDeviceManager().deviceManager;
        manager.addAudioDeviceType (std::make_unique<daw::TestAudioIODeviceType>());
        manager.setCurrentAudioDeviceType ("Test", true);
        auto setup = manager.getAudioDeviceSetup();
        setup.sampleRate = sampleRate;
        setup.bufferSize = blockSize;
        manager.setAudioDeviceSetup (setup, true);
        device = dynamic_cast<daw::TestAudioIODevice*> (manager.getCurrentAudioDevice());
    }

    ~LiveRig()
    {
        edit.reset();
    }

    daw::Engine engine { "LiveBench" };
    daw::ProjectItemID id = daw::ProjectItemID::createNewID (0);
    std::unique_ptr<daw::Edit> edit = std::make_unique<daw::Edit> (daw::Edit::Options { engine, daw::loadEditFromFile (engine, {}, id), id });
    daw::TestAudioIODevice* device = nullptr;
};

} // namespace tembrel::bench

#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace daw
{

/** A JACK device of JUCE's type, wrapped so that it is never deleted once its server went away.
    When the server goes, libjack calls JUCE's shutdown callback (with the device's address) on
    its own threads, and it calls it twice: once as the "info" shutdown notice and once as the
    plain one, from different threads. JUCE forgets its client in the first call, so it can never
    unregister those callbacks, and a deleted device would be called into afterwards. Such a device
    is therefore kept, closed, for the rest of the process.

    The device counts as shut down by its server as soon as it is seen on this side to have stopped
    or closed without being asked to: started here but no longer playing (the notice is under way:
    JUCE takes the callback away first and marks the device closed last), or opened here but no
    longer open. Opening, closing and deleting the device (the calls that open, activate and close
    JACK clients) are bounded in time (BoundedJackCall); everything else is passed straight
    through. */
class GuardedJackDevice : public juce::AudioIODevice
{
public:
    explicit GuardedJackDevice (std::unique_ptr<juce::AudioIODevice> jucesDevice);
    ~GuardedJackDevice() override;

    juce::AudioIODevice& getInner() const noexcept      { return *inner; }

    juce::StringArray getOutputChannelNames() override  { return inner->getOutputChannelNames(); }
    juce::StringArray getInputChannelNames() override   { return inner->getInputChannelNames(); }
    juce::Array<double> getAvailableSampleRates() override  { return inner->getAvailableSampleRates(); }
    juce::Array<int> getAvailableBufferSizes() override { return inner->getAvailableBufferSizes(); }
    int getDefaultBufferSize() override                 { return inner->getDefaultBufferSize(); }
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override                              { return inner->isOpen(); }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    /** JUCE's device can be left with a callback after its server closed it (a change of its
        ports restarts the callback while the shutdown notice is closing it), so a device that is
        not open never counts as playing. */
    bool isPlaying() override                           { return inner->isPlaying() && inner->isOpen(); }
    juce::String getLastError() override                { return inner->getLastError(); }
    int getCurrentBufferSizeSamples() override          { return inner->getCurrentBufferSizeSamples(); }
    double getCurrentSampleRate() override              { return inner->getCurrentSampleRate(); }
    int getCurrentBitDepth() override                   { return inner->getCurrentBitDepth(); }
    juce::BigInteger getActiveOutputChannels() const override { return inner->getActiveOutputChannels(); }
    juce::BigInteger getActiveInputChannels() const override  { return inner->getActiveInputChannels(); }
    int getOutputLatencyInSamples() override            { return inner->getOutputLatencyInSamples(); }
    int getInputLatencyInSamples() override             { return inner->getInputLatencyInSamples(); }
    int getXRunCount() const noexcept override          { return inner->getXRunCount(); }

    /** True once the server is known to have shut the device down (see above); it then stays so. */
    bool wasShutDownByServer();

private:
    std::shared_ptr<juce::AudioIODevice> inner;

    // What the device manager asked for last; it calls these on the message thread only.
    bool openedHere = false, startedHere = false;
    bool shutDownByServer = false;

    void keepForever();
};

/** The "JACK" device type, with JUCE's own type underneath, that lets libjack into this process
    only after a child process has reached the server (JackServerProbe). When the probe finds no
    server, fails or is missing its program, the type lists no devices and opens none, so a JACK
    fault at start-up or on a rescan leaves the engine running without a JACK device. JUCE's own
    scan and device creation, which open JACK clients in this process, are bounded in time
    (BoundedJackCall): a client that never closes leaves the engine without a JACK device too.

    Device-opening cost: one probe per scan and per device creation (a few milliseconds). */
class GuardedJackDeviceType : public juce::AudioIODeviceType
{
public:
    /** With `skipRepeatOfFirstScan`, the second scan is answered from the first: JUCE's device
        manager scans every type twice in a row when it first sets its types up, and each JACK
        scan costs a probe and a client of the server. */
    explicit GuardedJackDeviceType (std::unique_ptr<juce::AudioIODeviceType> jucesJackType,
                                    bool skipRepeatOfFirstScan = false);
    ~GuardedJackDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice*, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

private:
    struct ChangeForwarder;

    std::shared_ptr<juce::AudioIODeviceType> inner;
    std::unique_ptr<ChangeForwarder> forwarder;
    juce::StringArray inputNames, outputNames;
    bool innerHasScanned = false;
    int scansToSkip = 0, scansDone = 0;

    bool serverAnswers (const char* purpose) const;
};

/** JUCE's device manager with the guarded "JACK" type in place of JUCE's own (same name, same
    place in the list of types). */
class GuardedAudioDeviceManager : public juce::AudioDeviceManager
{
public:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

    /** Opens what initialiseWithDefaultDevices would open (the default input and output of the
        first type that has devices, with the given numbers of channels), but by name: without the
        throw-away devices JUCE opens first to compare the sample rates of its candidates, each of
        which is a client of the JACK server. Returns the error text, empty when it worked. */
    juce::String openDefaultDevices (int numInputChannels, int numOutputChannels);
};

} // namespace daw

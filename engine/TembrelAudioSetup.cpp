/*
 * Changes the audio host, the audio and MIDI devices, and the sample rate and buffer size of the
 * audio device manager, running each change through callOnMessageThread. Before a device is closed
 * or reopened, any playing or recording song or listener edit is stopped and the device-loss
 * watch's forget() is called. applyAudioDeviceSetup is the shared path for setDevices and
 * setAudioSettings. It skips an unchanged setup while a device is open, and it puts the previous
 * setup back when a new one is refused. watchAudioDeviceLoss and stopWatchingAudioDeviceLoss
 * attach and detach the callbacks run when the device is lost or restored.
 */
#include "engine/Tembrel.h"
#include "engine/MessageThreadCall.h"
#include "protocol/ErrorCodes.h"
#include "protocol/ErrorReplies.h"
#include "engine/json/DeviceJson.h"
#include "protocol/RequestValue.h"

#include "daw/devices/DeviceManager.h"

#include <sstream>

namespace
{
    /** The name at the type's default index for one direction, empty when there is none. */
    juce::String defaultDeviceName (juce::AudioIODeviceType& type, bool isInput)
    {
        const auto names = type.getDeviceNames (isInput);
        const int index = type.getDefaultDeviceIndex (isInput);
        // The index is only used when it falls inside the name list; for example, -1 with three
        // names gives an empty string.
        return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
    }

    /** Fills one side of the setup from a requested name (empty: the type's default device). On a
        type with one device for both directions the other side follows. */
    void chooseDevice (juce::AudioDeviceManager::AudioDeviceSetup& setup, juce::AudioIODeviceType& type,
                       const juce::String& requested, bool isInput)
    {
        juce::Logger::writeToLog (juce::String (isInput ? "Setting input to " : "Setting output to ")
                                  + (requested.isEmpty() ? juce::String ("[default]") : requested));
        auto name = requested;

        if (name.isEmpty())
        {
            // If the type reports no usable default, the name stays empty and that side of the
            // setup gets no device name.
            name = defaultDeviceName (type, isInput);
            juce::Logger::writeToLog ("  -> " + name);
        }

        (isInput ? setup.inputDeviceName : setup.outputDeviceName) = name;

        // On a type with one shared device, requesting input "X" also sets the output to "X", and
        // the reverse.
        if (! type.hasSeparateInputsAndOutputs())
            (isInput ? setup.outputDeviceName : setup.inputDeviceName) = name;
    }

    /** A requested name the host does not have (the output is looked at first), found before
        anything is closed; empty when every name is known. */
    juce::String findUnknownDevice (const juce::AudioDeviceManager::AudioDeviceSetup& setup, juce::AudioIODeviceType& type)
    {
        // The output is checked before the input, so when both names are unknown the output name
        // is the one reported.
        for (const auto isInput : { false, true })
        {
            const auto& name = isInput ? setup.inputDeviceName : setup.outputDeviceName;

            // An empty name is never reported, so a side left without a device passes this check.
            if (name.isNotEmpty() && ! type.getDeviceNames (isInput).contains (name))
                return name;
        }

        return {};
    }

    bool isMidiDevice (const juce::MidiDeviceInfo& device, const juce::String& nameOrIdentifier)
    {
        // A client may name a MIDI port either by its display name or by its identifier.
        return device.name == nameOrIdentifier || device.identifier == nameOrIdentifier;
    }
}

//==============================================================================
void Tembrel::stopForAudioDeviceChange()
{
    auto isBusy = [] (const std::unique_ptr<EditWrapper>& edit)
    {
        // A context whose edit does not exist counts as idle.
        return edit != nullptr && (edit->getTransport().isPlaying() || edit->getTransport().isRecording());
    };

    const bool busy = isBusy (songEdit) || isBusy (listenerEdit);

    if (! busy)
        return;

    // A device change while a context plays or records ends it as "stop" does (takes are kept), so
    // nothing plays on across a device that is closed and opened under it.
    juce::Logger::writeToLog ("Audio device change: stopping playback first");
    stopPlayback (false);
}

juce::String Tembrel::applyAudioDeviceSetup (const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    auto& manager = getAudioDeviceManager();
    const auto previous = manager.getAudioDeviceSetup();

    // Resubmitting the current setup while a device is open returns success without stopping
    // playback. With no device open, the same setup is applied again so the device can reopen.
    if (setup == previous && manager.getCurrentAudioDevice() != nullptr)
        return {};

    stopForAudioDeviceChange();
    // Both the stop and the forget() call come before setAudioDeviceSetup, which is the step that
    // closes and reopens the device.
    engine->getDeviceManager().getDeviceLossWatch().forget();

    const auto error = manager.setAudioDeviceSetup (setup, true);

    if (error.isNotEmpty())
    {
        // A refused setup leaves the device that was open before, where it can still be opened.
        juce::Logger::writeToLog ("Audio device setup refused: " + error);
        // The outcome of restoring the previous setup is not checked; the caller receives the
        // first refusal.
        manager.setAudioDeviceSetup (previous, true);
    }

    // An empty string means the new setup was accepted.
    return error;
}

juce::Result Tembrel::setAudioHost (const juce::String& host)
{
    // An unknown host is refused before any work is queued on the message thread.
    if (! deviceLists.hasHost (host))
        return errorResult (ErrorCode::noSuchHost);

    callOnMessageThread ([this, &host]
    {
        auto& manager = getAudioDeviceManager();

        // Selecting the host already in use skips the stop and forget() steps, but
        // setCurrentAudioDeviceType is still called.
        if (manager.getCurrentAudioDeviceType() != host)
        {
            stopForAudioDeviceChange();
            engine->getDeviceManager().getDeviceLossWatch().forget();
        }

        manager.setCurrentAudioDeviceType (host, true);
    });

    // The reply is ok once the host name is known, whatever happens when the device opens.
    return juce::Result::ok();
}

// A null pointer leaves that setting as it is. An empty audio name selects the type's default
// device, and an empty MIDI playback name clears the default MIDI output.
std::string Tembrel::setDevices (const juce::String* audioInput, const juce::String* audioOutput,
                                 const juce::String* midiInput, const juce::String* midiPlayback,
                                 bool allMidiInputs)
{
    return callOnMessageThread ([&]() -> std::string
    {
        auto& manager = getAudioDeviceManager();
        auto* type = manager.getCurrentDeviceTypeObject();

        // Without a current host, nothing is changed.
        if (type == nullptr)
            return errorReply (ErrorCode::noAudioHost);

        // Starting from the current setup keeps every field the request does not touch.
        auto setup = manager.getAudioDeviceSetup();
        bool audioChanged = false, midiChanged = false;

        if (audioInput != nullptr)
        {
            chooseDevice (setup, *type, *audioInput, true);
            audioChanged = true;
        }

        if (audioOutput != nullptr)
        {
            chooseDevice (setup, *type, *audioOutput, false);
            audioChanged = true;
        }

        // Unknown audio names are refused before any MIDI or audio change is made.
        if (audioChanged)
            if (auto unknown = findUnknownDevice (setup, *type); unknown.isNotEmpty())
                return errorReplyWithField (ErrorCode::noSuchDevice, "device", unknown.toStdString());

        // When allMidiInputs is set, midiInput is ignored.
        if (allMidiInputs)
        {
            juce::Logger::writeToLog ("Setting all MIDI inputs");

            for (auto& device : juce::MidiInput::getAvailableDevices())
                manager.setMidiInputDeviceEnabled (device.identifier, true);

            midiChanged = true;
        }
        else if (midiInput != nullptr)
        {
            juce::Logger::writeToLog ("Setting MIDI input to " + *midiInput);

            // Only the matching port stays enabled and every other port is disabled. If no port
            // matches, all MIDI inputs end up disabled.
            for (auto& device : juce::MidiInput::getAvailableDevices())
                manager.setMidiInputDeviceEnabled (device.identifier, isMidiDevice (device, *midiInput));

            midiChanged = true;
        }

        if (midiPlayback != nullptr)
        {
            juce::Logger::writeToLog ("Setting MIDI playback to " + *midiPlayback);

            if (midiPlayback->isEmpty())
            {
                manager.setDefaultMidiOutputDevice ({});
            }
            else
            {
                // The first matching port becomes the default. If none matches, the default output
                // stays as it was, yet midiChanged is still set.
                for (auto& device : juce::MidiOutput::getAvailableDevices())
                {
                    if (isMidiDevice (device, *midiPlayback))
                    {
                        manager.setDefaultMidiOutputDevice (device.identifier);
                        break;
                    }
                }
            }

            midiChanged = true;
        }

        // By this point the MIDI changes have already been made, so a refused audio setup returns
        // couldNotOpenDevice with those MIDI changes kept.
        if (audioChanged)
        {
            // The audio system's own words are all a client can show about why a device would not open.
            if (auto refusal = applyAudioDeviceSetup (setup); refusal.isNotEmpty())
                return errorReplyWithField (ErrorCode::couldNotOpenDevice, "msg", refusal.toStdString());

            // The device list is refreshed only after the setup has been accepted.
            updateAudioDeviceList (false);
            return okReply();
        }

        // A call that changed nothing is only logged; the reply is still ok.
        if (! midiChanged)
            juce::Logger::writeToLog ("setDevices called with no changes!");

        return okReply();
    });
}

void Tembrel::restartAudio()
{
    callOnMessageThread ([this]
    {
        auto& manager = getAudioDeviceManager();

        stopForAudioDeviceChange();
        engine->getDeviceManager().getDeviceLossWatch().forget();

        // restartLastAudioDevice runs in both branches, so the last device is reopened even when
        // none was open.
        if (manager.getCurrentAudioDevice() != nullptr)
        {
            juce::Logger::writeToLog ("restartAudio: Closing audio device...");
            manager.closeAudioDevice();
        }
        else
        {
            juce::Logger::writeToLog ("restartAudio: no current audio device so nothing to close");
        }

        juce::Logger::writeToLog ("restartAudio: Restarting...");
        manager.restartLastAudioDevice();
        juce::Logger::writeToLog ("restartAudio: Done");
    });
}

std::string Tembrel::getAudioSettings()
{
    return callOnMessageThread ([this]
    {
        std::ostringstream out;
        // The reported values come from the device manager's current setup, not from the last
        // request.
        writeAudioSetupJson (out, getAudioDeviceManager().getAudioDeviceSetup());
        return out.str();
    });
}

void Tembrel::setAudioSettings (const RequestValue& request)
{
    callOnMessageThread ([this, &request]
    {
        auto setup = getAudioDeviceManager().getAudioDeviceSetup();
        const auto sampleRate = request["sampleRate"];
        const auto bufferSize = request["bufferSize"];

        // A number sets the rate, and "auto" sets 0, which asks the device to pick its own rate.
        // Any other value leaves the rate unchanged.
        if (sampleRate.isNumber())
            setup.sampleRate = sampleRate.getNumber();
        else if (sampleRate.isString() && sampleRate.toStdString() == "auto")
            setup.sampleRate = 0.0;

        // Only an integer is accepted, so a value such as 256.5 leaves the buffer size unchanged;
        // "auto" sets 0 for the device's own choice.
        if (bufferSize.isInteger())
            setup.bufferSize = bufferSize.getInteger();
        else if (bufferSize.isString() && bufferSize.toStdString() == "auto")
            setup.bufferSize = 0;

        // The reply is "ok" whatever the device says; a refusal is logged and undone.
        applyAudioDeviceSetup (setup);
    });
}

//==============================================================================
void Tembrel::watchAudioDeviceLoss()
{
    auto& watch = engine->getDeviceManager().getDeviceLossWatch();

    // A lost device stops playback before the lists are refreshed with true. A restored device
    // only refreshes the lists.
    watch.onLost = [this]
    {
        juce::Logger::writeToLog ("Audio device lost: stopping playback");
        stopPlayback (false);
        updateAudioDeviceList (true);
    };

    watch.onRestored = [this]
    {
        updateAudioDeviceList (true);
    };
}

void Tembrel::stopWatchingAudioDeviceLoss()
{
    auto& watch = engine->getDeviceManager().getDeviceLossWatch();
    // Once cleared, the watch no longer calls back into this object.
    watch.onLost = nullptr;
    watch.onRestored = nullptr;
}

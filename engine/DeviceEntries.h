#pragma once

#include <juce_core/juce_core.h>

/** One MIDI input or output as the engine last saw it. For an input, active means enabled in the
    device manager; for an output, that it is the default MIDI output. */
struct MidiDeviceEntry
{
    juce::String name;
    juce::String identifier;
    bool active = false;

    bool operator== (const MidiDeviceEntry& o) const  { return name == o.name && identifier == o.identifier && active == o.active; }
    bool operator!= (const MidiDeviceEntry& o) const  { return ! operator== (o); }
};

/** An audio device name of the current host. The two integers are always 0; they take part in
    comparisons but are never written as JSON. */
struct AudioDeviceEntry
{
    juce::String name;
    int reserved1 = 0;
    int reserved2 = 0;

    bool operator== (const AudioDeviceEntry& o) const  { return name == o.name && reserved1 == o.reserved1 && reserved2 == o.reserved2; }
    bool operator!= (const AudioDeviceEntry& o) const  { return ! operator== (o); }
};

/** One channel of the open audio device and whether the device uses it. */
struct AudioChannelEntry
{
    juce::String name;
    bool active = false;

    bool operator== (const AudioChannelEntry& o) const  { return name == o.name && active == o.active; }
    bool operator!= (const AudioChannelEntry& o) const  { return ! operator== (o); }
};

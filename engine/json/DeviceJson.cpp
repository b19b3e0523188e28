/*
 * Writes device records as compact JSON objects and arrays onto a stream, quoting every text
 * through writeQuotedJson. Each record writer emits one object. listToJson joins records of one
 * entry type into a bracketed, comma-separated array and picks the MIDI or audio writer at compile
 * time, and the three toJson overloads expose it for each entry type. Overload resolution on the
 * entry's type decides which shape an audio record gets.
 */
#include "engine/json/DeviceJson.h"
#include "protocol/JsonQuote.h"

#include <sstream>

namespace
{
    template <typename Entry>
    std::string listToJson (const juce::Array<Entry>& entries)
    {
        std::ostringstream out;
        out << "[";

        for (int i = 0; i < entries.size(); ++i)
        {
            // A comma goes before every element but the first, so an empty list gives [] and a
            // single element has no trailing comma.
            if (i > 0)
                out << ",";

            // MidiDeviceEntry takes the MIDI writer; any other Entry goes to the
            // writeAudioDeviceJson overloads, where an AudioChannelEntry gets name and active, and
            // an AudioDeviceEntry only type and name.
            if constexpr (std::is_same_v<Entry, MidiDeviceEntry>)
                writeMidiDeviceJson (out, entries.getReference (i));
            else
                writeAudioDeviceJson (out, entries.getReference (i));
        }

        out << "]";
        return out.str();
    }
}

std::ostream& writeStringListJson (std::ostream& out, const juce::StringArray& strings)
{
    out << "[";

    for (int i = 0; i < strings.size(); ++i)
    {
        if (i > 0)
            out << ",";

        writeQuotedJson (out, strings[i]);
    }

    return out << "]";
}

std::ostream& writeMidiDeviceJson (std::ostream& out, const MidiDeviceEntry& entry)
{
    out << "{\"type\":\"midi\",\"name\":";
    writeQuotedJson (out, entry.name) << ",\"id\":";
    writeQuotedJson (out, entry.identifier) << ",\"active\":" << toJsonBool (entry.active);
    return out << "}";
}

// The MidiDeviceInfo form writes type, name and id only, with no active member.
std::ostream& writeMidiDeviceJson (std::ostream& out, const juce::MidiDeviceInfo& info)
{
    out << "{\"type\":\"midi\",\"name\":";
    writeQuotedJson (out, info.name) << ",\"id\":";
    writeQuotedJson (out, info.identifier);
    return out << "}";
}

std::ostream& writeAudioDeviceJson (std::ostream& out, const AudioDeviceEntry& entry)
{
    out << "{\"type\":\"audio\",\"name\":";
    writeQuotedJson (out, entry.name);
    return out << "}";
}

std::ostream& writeAudioDeviceJson (std::ostream& out, const AudioChannelEntry& entry)
{
    out << "{\"name\":";
    writeQuotedJson (out, entry.name) << ",\"active\":" << toJsonBool (entry.active);
    return out << "}";
}

std::ostream& writeAudioSetupJson (std::ostream& out, const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    out << "{\"inputDevice\":";
    writeQuotedJson (out, setup.inputDeviceName) << ",\"outputDevice\":";
    writeQuotedJson (out, setup.outputDeviceName)
        << ",\"bufferSize\":" << setup.bufferSize
        << ",\"sampleRate\":" << setup.sampleRate;
    return out << "}";
}

std::string toJson (const juce::Array<AudioChannelEntry>& entries)  { return listToJson (entries); }
std::string toJson (const juce::Array<AudioDeviceEntry>& entries)   { return listToJson (entries); }
std::string toJson (const juce::Array<MidiDeviceEntry>& entries)    { return listToJson (entries); }

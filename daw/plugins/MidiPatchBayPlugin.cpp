/*
 * Moves MIDI channel messages from each of the 16 source channels to the channel the mappings
 * property names, or drops them. readMappings parses the property text into an atomic table
 * whenever it changes, and applyToBuffer reads that table on the audio thread. setMapping rewrites
 * the whole text from the current table.
 */
#include "daw/plugins/MidiPatchBayPlugin.h"
#include "daw/MidiMessageArray.h"

namespace daw
{

const char* MidiPatchBayPlugin::xmlTypeName = "midipatchbay";

namespace
{
    const juce::Identifier mappingsProperty ("mappings");
}

MidiPatchBayPlugin::MidiPatchBayPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      mappingsWatcher (state, mappingsProperty, [this] { readMappings(); })
{
    readMappings();
}

MidiPatchBayPlugin::~MidiPatchBayPlugin() = default;

void MidiPatchBayPlugin::readMappings()
{
    juce::StringArray numbers;
    // Numbers may be separated by spaces or commas; the nth number is the destination for channel
    // n.
    numbers.addTokens (state[mappingsProperty].toString(), " ,", {});
    numbers.removeEmptyStrings();

    for (int source = 1; source <= 16; ++source)
    {
        const auto text = numbers[source - 1].trim();
        const bool readable = text.containsOnly ("0123456789") && text.isNotEmpty();
        // A missing or non-numeric entry leaves the channel on itself. For example, "2 x" maps 1
        // to 2 and 2 to 2, and leaves the rest unchanged.
        const int value = readable ? text.getIntValue() : source;
        // A value above 16 also falls back to the source channel.
        destinations[(size_t) source - 1] = juce::isPositiveAndNotGreaterThan (value, 16) ? value : source;
    }
}

void MidiPatchBayPlugin::setMapping (int sourceChannel, int destinationChannel)
{
    // Ignores sources outside 1..16 and destinations outside 0..16.
    if (! juce::isPositiveAndNotGreaterThan (sourceChannel - 1, 15)
        || ! juce::isPositiveAndNotGreaterThan (destinationChannel, 16))
        return;

    juce::StringArray numbers;

    for (int source = 1; source <= 16; ++source)
        numbers.add (juce::String (source == sourceChannel ? destinationChannel : getMapping (source)));

    state.setProperty (mappingsProperty, numbers.joinIntoString (" "), nullptr);
}

int MidiPatchBayPlugin::getMapping (int sourceChannel) const noexcept
{
    if (! juce::isPositiveAndNotGreaterThan (sourceChannel - 1, 15))
        return blockedChannel;

    return destinations[(size_t) sourceChannel - 1].load (std::memory_order_relaxed);
}

void MidiPatchBayPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (rc.bufferForMidiMessages == nullptr)
        return;

    rc.bufferForMidiMessages->removeIf ([this] (MidiMessageArray::Message& m)
    {
        auto* data = m.shortData.data();

        // Channel messages are at most three bytes; system messages (0xf0 and above) keep going.
        if (m.poolOffset >= 0 || m.size < 1 || data[0] < 0x80 || data[0] >= 0xf0)
            return false;

        const int destination = getMapping ((data[0] & 0x0f) + 1);

        // Returning true removes the message from the block.
        if (destination == blockedChannel)
            return true;

        // Keeps the status nibble and sets the new channel. For example, a note-on on channel 1
        // (0x90) mapped to channel 10 becomes 0x99.
        data[0] = (juce::uint8) ((data[0] & 0xf0) | (destination - 1));
        return false;
    });
}

} // namespace daw

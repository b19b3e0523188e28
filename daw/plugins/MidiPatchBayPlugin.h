#pragma once

#include "daw/plugins/BuiltInPlugin.h"
#include "daw/plugins/StateWatcher.h"

#include <array>

namespace daw
{

/** Moves MIDI channel messages from one channel to another. `mappings` is the text of 16
    numbers separated by spaces: the n-th is the destination (1..16) of source channel n, or 0 to
    block that channel's messages. Missing or unreadable numbers keep their channel, so a new
    plugin passes everything unchanged. System messages pass untouched. */
class MidiPatchBayPlugin : public BuiltInPlugin
{
public:
    explicit MidiPatchBayPlugin (const PluginCreationInfo&);
    ~MidiPatchBayPlugin() override;

    static const char* xmlTypeName;
    static constexpr int blockedChannel = 0;

    juce::String getName() const override                   { return "MIDI Patch Bay"; }
    juce::String getPluginType() override                   { return xmlTypeName; }
    bool takesMidiInput() override                          { return true; }
    bool takesAudioInput() override                         { return false; }

    void initialise (const PluginInitialisationInfo&) override {}
    void applyToBuffer (const PluginRenderContext&) override;

    /** Sets the destination (0..16) of a source channel (1..16); others are ignored. */
    void setMapping (int sourceChannel, int destinationChannel);
    int getMapping (int sourceChannel) const noexcept;

private:
    std::array<std::atomic<int>, 16> destinations;
    StateWatcher mappingsWatcher;

    void readMappings();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPatchBayPlugin)
};

} // namespace daw

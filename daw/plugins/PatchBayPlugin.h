#pragma once

#include "daw/plugins/BuiltInPlugin.h"
#include "daw/plugins/RealtimeSwap.h"
#include "daw/plugins/StateWatcher.h"

#include <array>

namespace daw
{

/** Wires audio channels: each "CONNECTION" child (`srcChan`, `dstChan`, 0-based, and `gainDb`)
    adds its source channel at its gain into its destination channel; a destination nobody wires
    is silent. A new plugin wires 0 -> 0 and 1 -> 1, which passes stereo unchanged. */
class PatchBayPlugin : public BuiltInPlugin
{
public:
    explicit PatchBayPlugin (const PluginCreationInfo&);
    ~PatchBayPlugin() override;

    static const char* xmlTypeName;
    static constexpr int maxChannels = 8;
    static constexpr int maxConnections = 64;

    juce::String getName() const override                   { return "Patch Bay"; }
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override;
    void applyToBuffer (const PluginRenderContext&) override;

    /** Adds a connection (channels 0..7); returns false when out of range or the table is full. */
    bool makeConnection (int sourceChannel, int destChannel, float gainDb = 0.0f);
    /** Removes every connection between the two channels. */
    void breakConnection (int sourceChannel, int destChannel);
    void clearConnections();

    struct Connection
    {
        int source = 0, dest = 0;
        float gain = 1.0f;
    };

    struct ConnectionTable
    {
        std::array<Connection, maxConnections> connections;
        int size = 0;
    };

private:
    RealtimeSwap<ConnectionTable> table;
    StateWatcher connectionsWatcher;
    juce::AudioBuffer<float> input;
    int blockSize = 512;

    std::unique_ptr<ConnectionTable> readConnections() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchBayPlugin)
};

} // namespace daw

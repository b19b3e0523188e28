/*
 * Mixes up to eight audio channels into each other according to the CONNECTION children of the
 * plugin state. readConnections turns the state into a fixed-size ConnectionTable. The constructor
 * installs that table, and the watcher callback publishes a fresh one after each state change, so
 * applyToBuffer only reads the current table and never the ValueTree. makeConnection,
 * breakConnection and clearConnections only edit the state, and their effect reaches the audio
 * through the watcher. initialise must run before rendering, because until it sizes the scratch
 * input buffer, applyToBuffer does nothing.
 */
#include "daw/plugins/PatchBayPlugin.h"

namespace daw
{

const char* PatchBayPlugin::xmlTypeName = "patchbay";

namespace
{
    const juce::Identifier connectionType ("CONNECTION"), srcChan ("srcChan"), dstChan ("dstChan"), gainDbProp ("gainDb");

    bool isChannel (int c)    { return juce::isPositiveAndBelow (c, PatchBayPlugin::maxChannels); }
}

PatchBayPlugin::PatchBayPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      connectionsWatcher (state, [this] { table.publish (readConnections()); })
{
    // Only a new plugin with no connections gets the stereo default, so a loaded plugin with no
    // connections stays silent.
    if (info.isNewPlugin && ! state.getChildWithName (connectionType).isValid())
    {
        makeConnection (0, 0);
        makeConnection (1, 1);
    }

    table.install (readConnections());
}

PatchBayPlugin::~PatchBayPlugin() = default;

std::unique_ptr<PatchBayPlugin::ConnectionTable> PatchBayPlugin::readConnections() const
{
    auto t = std::make_unique<ConnectionTable>();

    for (auto child : state)
    {
        // Children of other types are skipped, and so is every connection after the 64th.
        if (! child.hasType (connectionType) || t->size >= maxConnections)
            continue;

        const int source = child[srcChan];
        const int dest = child[dstChan];
        const double gainDb = child.getProperty (gainDbProp, 0.0);

        // Invalid channels and non-finite gains are dropped rather than clamped; a gain of -100 dB
        // or lower becomes 0, and 6 dB becomes about 2.0.
        if (isChannel (source) && isChannel (dest) && std::isfinite (gainDb))
            t->connections[(size_t) t->size++] = { source, dest, juce::Decibels::decibelsToGain ((float) gainDb, -100.0f) };
    }

    return t;
}

bool PatchBayPlugin::makeConnection (int sourceChannel, int destChannel, float gainDb)
{
    // Every CONNECTION child is counted, including ones readConnections would skip, so the limit
    // is checked against what is stored.
    int existing = 0;

    for (auto child : state)
        existing += child.hasType (connectionType) ? 1 : 0;

    if (! isChannel (sourceChannel) || ! isChannel (destChannel) || ! std::isfinite (gainDb) || existing >= maxConnections)
        return false;

    juce::ValueTree c (connectionType);
    c.setProperty (srcChan, sourceChannel, nullptr);
    c.setProperty (dstChan, destChannel, nullptr);
    c.setProperty (gainDbProp, gainDb, nullptr);
    state.appendChild (c, nullptr);
    return true;
}

void PatchBayPlugin::breakConnection (int sourceChannel, int destChannel)
{
    // Iterating backwards keeps removals from shifting the indices still to visit; duplicates of
    // the pair are all removed.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto c = state.getChild (i);

        if (c.hasType (connectionType) && (int) c[srcChan] == sourceChannel && (int) c[dstChan] == destChannel)
            state.removeChild (i, nullptr);
    }
}

void PatchBayPlugin::clearConnections()
{
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (connectionType))
            state.removeChild (i, nullptr);
}

void PatchBayPlugin::initialise (const PluginInitialisationInfo& info)
{
    // applyToBuffer copies at most this many samples into the scratch input at a time.
    blockSize = info.blockSizeSamples;
    input.setSize (maxChannels, blockSize);
    table.collectGarbage();
}

void PatchBayPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    auto* buffer = rc.destBuffer;
    auto* connections = table.current();

    if (buffer == nullptr || connections == nullptr || rc.bufferNumSamples <= 0 || input.getNumSamples() == 0)
        return;

    // Buffer channels past the eighth are left untouched, and connections naming channels the
    // buffer lacks are skipped.
    const int numChannels = juce::jmin (maxChannels, buffer->getNumChannels());

    for (int done = 0; done < rc.bufferNumSamples; done += blockSize)
    {
        const int start = rc.bufferStartSample + done;
        const int num = juce::jmin (blockSize, rc.bufferNumSamples - done);

        // Every channel is copied out before any destination is written, so a channel can be both
        // a source and a destination; for example, 0 -> 1 plus 1 -> 0 swaps the two channels.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            input.copyFrom (ch, 0, *buffer, ch, start, num);
            buffer->clear (ch, start, num);
        }

        for (int i = 0; i < connections->size; ++i)
        {
            const auto& c = connections->connections[(size_t) i];

            // Several connections into the same destination add up.
            if (c.source < numChannels && c.dest < numChannels)
                buffer->addFrom (c.dest, start, input, c.source, 0, num, c.gain);
        }
    }
}

} // namespace daw

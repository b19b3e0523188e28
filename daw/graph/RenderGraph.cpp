#include "daw/graph/RenderGraph.h"

#include <set>

namespace daw
{

namespace
{
    constexpr int numGraphChannels = 2;
    constexpr int numAllNotesOffMessages = 16;

    bool isAllNotesOff (const juce::uint8* data, int size) noexcept
    {
        return size == 3 && (data[0] & 0xf0) == 0xb0 && data[1] == 123;
    }

    /** Adds one all-notes-off per channel at the very start of the array. */
    void addAllNotesOff (MidiMessageArray& midi) noexcept
    {
        for (int channel = 1; channel <= 16; ++channel)
        {
            const juce::uint8 allNotesOff[] = { (juce::uint8) (0xb0 + channel - 1), 123, 0 };
            midi.add (allNotesOff, 3, 0.0);
        }

        midi.isAllNotesOff = true;
    }

    void mixWaveClip (const RenderGraph::ClipSource& clip, juce::AudioBuffer<float>& dest,
                      double editTime, int numSamples, double sampleRate) noexcept
    {
        const auto& source = clip.audio->buffer;
        const auto blockStart = (juce::int64) std::llround (editTime * sampleRate);
        const auto clipStart = (juce::int64) std::llround (clip.start * sampleRate);
        const auto clipEnd = (juce::int64) std::llround (clip.end * sampleRate);
        const auto offset = (juce::int64) std::llround (clip.offset * sampleRate);

        const auto first = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, clipStart - blockStart);
        const auto last = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, clipEnd - blockStart);

        for (int ch = 0; ch < numGraphChannels; ++ch)
        {
            const auto* src = source.getReadPointer (juce::jmin (ch, source.getNumChannels() - 1));
            auto* out = dest.getWritePointer (ch);
            const float gain = ch == 0 ? clip.gainLeft : clip.gainRight;

            for (int i = first; i < last; ++i)
            {
                const auto index = blockStart + i - clipStart + offset;

                if (index >= 0 && index < source.getNumSamples())
                    out[i] += gain * src[index];
            }
        }
    }
}

RenderGraph::RenderGraph (const RenderGraphOptions& o, juce::uint32 changeCount)
    : options (o), editChangeCount (changeCount)
{
    options.blockSize = juce::jmax (16, options.blockSize);
}

RenderGraph::~RenderGraph()
{
    for (auto* p : acquiredPlugins)
        p->releaseFromRendering();
}

std::vector<Plugin*> RenderGraph::getAllPlugins() const
{
    std::vector<Plugin*> result;
    std::set<Plugin*> seen;

    auto addAll = [&] (const std::vector<Plugin::Ptr>& list)
    {
        for (auto& p : list)
            if (seen.insert (p.get()).second)
                result.push_back (p.get());
    };

    for (auto& node : nodes)
        addAll (node.plugins);

    addAll (masterPlugins);
    return result;
}

void RenderGraph::prepare()
{
    if (prepared)
        return;

    for (auto& node : nodes)
    {
        node.audio.setSize (numGraphChannels, options.blockSize);
        node.midi = std::make_unique<MidiMessageArray>();
    }

    masterAudio.setSize (numGraphChannels, options.blockSize);
    masterMidi = std::make_unique<MidiMessageArray>();
    auxBuses.prepare (options.blockSize);

    acquiredPlugins = getAllPlugins();

    for (auto* p : acquiredPlugins)
        p->acquireForRendering ({ options.sampleRate, options.blockSize });

    prepared = true;
}

void RenderGraph::process (const RenderBlock& block) noexcept
{
    if (! prepared || block.output == nullptr)
        return;

    for (int done = 0; done < block.numSamples;)
    {
        const int num = juce::jmin (options.blockSize, block.numSamples - done);
        auto part = block;
        part.allNotesOff = block.allNotesOff && done == 0;
        processPart (part, done, num);
        done += num;
    }
}

void RenderGraph::processPart (const RenderBlock& block, int offset, int numSamples) noexcept
{
    const double editTime = block.editTime + offset / options.sampleRate;

    // Every track starts the block with its all-notes-off, before anything routed into it.
    for (auto& node : nodes)
    {
        node.audio.clear (0, numSamples);
        node.midi->clear();

        if (block.allNotesOff)
            addAllNotesOff (*node.midi);
    }

    masterAudio.clear (0, numSamples);
    masterMidi->clear();
    auxBuses.clear (numSamples);

    for (auto& node : nodes)
    {
        renderNodeContent (node, block, editTime, numSamples);

        if (options.usePlugins)
            // A silenced track's sends are silent too; the master chain has no tracks to send to.
            runPlugins (node.plugins, node.audio, *node.midi, block, editTime, numSamples,
                        node.audible ? &auxBuses : nullptr);

        if (! node.audible)
            continue;

        if (node.destination >= 0)
        {
            auto& dest = nodes[(size_t) node.destination];

            for (int ch = 0; ch < numGraphChannels; ++ch)
                dest.audio.addFrom (ch, 0, node.audio, ch, 0, numSamples);

            // The destination began the block with its own all-notes-off; the source's copies would
            // land after the source's first notes and cut them.
            const auto& source = *node.midi;

            int first = 0;

            if (block.allNotesOff)
                while (first < numAllNotesOffMessages && first < source.size() && isAllNotesOff (source.getRawData (first), source[first].size))
                    ++first;

            for (int i = first; i < source.size(); ++i)
                dest.midi->add (source.getRawData (i), source[i].size, source[i].timeStamp, source[i].sourceId);

            dest.midi->isAllNotesOff = dest.midi->isAllNotesOff || source.isAllNotesOff;
        }
        else
        {
            for (int ch = 0; ch < numGraphChannels; ++ch)
                masterAudio.addFrom (ch, 0, node.audio, ch, 0, numSamples);
        }
    }

    if (options.usePlugins)
        runPlugins (masterPlugins, masterAudio, *masterMidi, block, editTime, numSamples, nullptr);

    const int outChannels = juce::jmin (numGraphChannels, block.output->getNumChannels());

    for (int ch = 0; ch < outChannels; ++ch)
        block.output->addFrom (ch, block.startSample + offset, masterAudio, ch, 0, numSamples);
}

void RenderGraph::renderNodeContent (TrackNode& node, const RenderBlock& block, double editTime, int numSamples) noexcept
{
    auto& midi = *node.midi;

    if (node.liveMidi != nullptr && options.readLiveMidi)
        node.liveMidi->popAllInto (midi, 0.0);

    const double endTime = editTime + numSamples / options.sampleRate;

    for (auto& clip : node.clips)
    {
        if (! block.isPlaying || ! node.playsOwnContent)
            break;

        if (clip.end <= editTime || clip.start >= endTime + 1.0 / options.sampleRate)
            continue;

        if (clip.audio != nullptr)
            mixWaveClip (clip, node.audio, editTime, numSamples, options.sampleRate);
        else
            clip.midi.copyRange ((juce::int64) std::llround (editTime * options.sampleRate), numSamples, midi);
    }

    midi.sortByTimestamp();
}

void RenderGraph::runPlugins (const std::vector<Plugin::Ptr>& plugins, juce::AudioBuffer<float>& audio,
                              MidiMessageArray& midi, const RenderBlock& block, double editTime, int numSamples,
                              AuxBusBuffers* buses) noexcept
{
    const double bpm = tempoMap.getBpmAtTime (editTime);

    for (auto& plugin : plugins)
    {
        // A bypassed plugin that stays in the graph passes its input through.
        if (! plugin->isEnabledForAudio())
            continue;

        // A synthesiser makes the track's sound from its MIDI: what came before is replaced.
        if (plugin->isSynth())
            audio.clear (0, numSamples);

        PluginRenderContext context;
        context.destBuffer = &audio;
        context.bufferStartSample = 0;
        context.bufferNumSamples = numSamples;
        context.bufferForMidiMessages = &midi;
        context.editTime = editTime;
        context.isPlaying = block.isPlaying;
        context.isRendering = block.isRendering;
        context.bpm = bpm;
        context.auxBuses = buses;
        plugin->applyToBuffer (context);
    }
}

} // namespace daw

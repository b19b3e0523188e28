/*
 * Measures each block on the audio thread into atomics that the meter side reads or takes. Peaks
 * and the MIDI velocity are held maxima: the audio thread only raises them and the reader swaps
 * them back to zero, so no peak between two reads is lost. The RMS is overwritten every block.
 * Both initialise and reset zero everything.
 */
#include "daw/plugins/LevelMeterPlugin.h"

#include "daw/MidiMessageArray.h"

namespace daw
{

const char* LevelMeterPlugin::xmlTypeName = "level";

namespace
{
    /** Raises a held maximum without a lock; a reader resetting it meanwhile only restarts the hold. */
    void raiseTo (std::atomic<float>& held, float value) noexcept
    {
        auto current = held.load (std::memory_order_relaxed);

        // On failure, compare_exchange_weak reloads current, so the loop ends once the stored
        // value is at least value, whether this call or a concurrent one raised it.
        while (value > current && ! held.compare_exchange_weak (current, value, std::memory_order_relaxed))
        {
        }
    }
}

LevelMeterPlugin::LevelMeterPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      showMidi (state, "showMidi", 0.0f, { 0.0f, 1.0f }, AtomicStateValue::Kind::boolean)
{
}

LevelMeterPlugin::~LevelMeterPlugin() = default;

void LevelMeterPlugin::initialise (const PluginInitialisationInfo&)
{
    clearLevels();
}

void LevelMeterPlugin::reset()
{
    clearLevels();
}

void LevelMeterPlugin::clearLevels() noexcept
{
    for (auto& p : peaks)
        p.store (0.0f, std::memory_order_relaxed);

    for (auto& r : rmsLevels)
        r.store (0.0f, std::memory_order_relaxed);

    midiPeak.store (0.0f, std::memory_order_relaxed);
}

void LevelMeterPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (auto* midi = rc.bufferForMidiMessages)
    {
        for (int i = 0; i < midi->size(); ++i)
        {
            const auto& m = (*midi)[i];
            const auto* data = midi->getRawData (i);

            // Only note-ons with a non-zero velocity count, since velocity 0 acts as a note-off.
            // For example, velocity 64 gives about 0.504.
            if (m.size >= 3 && (data[0] & 0xf0) == 0x90 && data[2] > 0)
                raiseTo (midiPeak, (float) data[2] / 127.0f);
        }
    }

    auto* buffer = rc.destBuffer;

    // MIDI is measured before this check, so a call with MIDI but no audio still updates the
    // velocity level.
    if (buffer == nullptr || rc.bufferNumSamples <= 0)
        return;

    // Channels beyond maxChannels are not measured. Channels the current block lacks keep their
    // last values.
    const int numChannels = juce::jmin (buffer->getNumChannels(), maxChannels);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        raiseTo (peaks[(size_t) channel], buffer->getMagnitude (channel, rc.bufferStartSample, rc.bufferNumSamples));
        // The RMS is stored rather than raised, so it shows only the latest block, and a reader
        // may miss blocks between reads.
        rmsLevels[(size_t) channel].store (buffer->getRMSLevel (channel, rc.bufferStartSample, rc.bufferNumSamples),
                                           std::memory_order_relaxed);
    }

    numChannelsMeasured.store (numChannels, std::memory_order_relaxed);
}

float LevelMeterPlugin::takePeakLevel (int channel)
{
    // An out-of-range channel reads as 0 instead of indexing past the arrays.
    if (! juce::isPositiveAndBelow (channel, maxChannels))
        return 0.0f;

    // exchange reads and zeroes in one step, so a peak the audio thread raises right after it is
    // kept for the next read.
    return peaks[(size_t) channel].exchange (0.0f, std::memory_order_relaxed);
}

float LevelMeterPlugin::getRmsLevel (int channel) const
{
    if (! juce::isPositiveAndBelow (channel, maxChannels))
        return 0.0f;

    return rmsLevels[(size_t) channel].load (std::memory_order_relaxed);
}

float LevelMeterPlugin::takeMidiLevel()
{
    return midiPeak.exchange (0.0f, std::memory_order_relaxed);
}

int LevelMeterPlugin::getNumChannelsMeasured() const
{
    return numChannelsMeasured.load (std::memory_order_relaxed);
}

} // namespace daw

#pragma once

#include "daw/plugins/BuiltInPlugin.h"

#include <array>
#include <atomic>

namespace daw
{

/** Passes audio and MIDI through unchanged and measures them for a meter on the message thread.

    The audio thread publishes, per channel, the highest peak since the reader last took it and the
    RMS of the latest block, plus the loudest note-on velocity since the last read; everything is a
    relaxed atomic, so neither side ever waits. */
class LevelMeterPlugin : public BuiltInPlugin
{
public:
    explicit LevelMeterPlugin (const PluginCreationInfo&);
    ~LevelMeterPlugin() override;

    static const char* xmlTypeName;
    static constexpr int maxChannels = 8;

    juce::String getName() const override                   { return "Level Meter"; }
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;
    bool takesMidiInput() override                          { return true; }

    //==============================================================================
    /** Message thread (or any reader): the highest absolute sample of the channel since the last
        call, as a linear gain; the held peak restarts from 0. */
    float takePeakLevel (int channel);

    /** The RMS of the channel over the latest block, as a linear gain. */
    float getRmsLevel (int channel) const;

    /** The loudest note-on since the last call, as velocity / 127; restarts from 0. */
    float takeMidiLevel();

    /** How many channels the latest block had (at most maxChannels are measured). */
    int getNumChannelsMeasured() const;

private:
    AtomicStateValue showMidi;   // "showMidi", kept in the plugin's state for the meter views

    std::array<std::atomic<float>, maxChannels> peaks {}, rmsLevels {};
    std::atomic<float> midiPeak { 0.0f };
    std::atomic<int> numChannelsMeasured { 0 };

    void clearLevels() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterPlugin)
};

} // namespace daw

/*
 * Runs a feedback delay of up to two channels on a JUCE delay line sized for eight seconds.
 * initialise sizes the line, prepares it for two channels and empties it. Each block works out the
 * delay in samples from the tempo or the ms length, sets it on the line, and writes the dry/wet
 * mix for each channel. Per sample, it pops the echo, then pushes back the input plus the scaled
 * echo.
 */
#include "daw/plugins/DelayPlugin.h"

namespace daw
{

const char* DelayPlugin::xmlTypeName = "delay";

DelayPlugin::DelayPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      feedbackDb (addParam ("feedback", "Feedback", "feedback", { feedbackOffDb, 0.0f }, -6.0f)),
      mix (addParam ("mix proportion", "Mix", "mix", { 0.0f, 1.0f }, 0.3f)),
      lengthMs (addParam ("length", "Length", "length", { 1.0f, 4000.0f }, 150.0f)),
      lengthBeats (addParam ("length beats", "Length in Beats", "lengthBeats", { 0.0f, 16.0f }, 0.0f))
{
}

DelayPlugin::~DelayPlugin() = default;

int DelayPlugin::getDelaySamples (double bpm) const noexcept
{
    const double beats = lengthBeats->getCurrentValue();
    // Beats take over when above 0 and the tempo is known: 1 beat at 120 bpm is 0.5 s, or 22050
    // samples at 44100 Hz. The ms length is rounded to a whole millisecond.
    const double seconds = beats > 0.0 && bpm > 0.0 ? beats * 60.0 / bpm
                                                    : std::round (lengthMs->getCurrentValue()) / 1000.0;

    // Held within 1 sample and the line's maximum. For example, 16 beats at 60 bpm asks for 16 s
    // and is cut to the 8 s line.
    return juce::jlimit (1, line.getMaximumDelayInSamples(), (int) std::lround (seconds * sampleRate));
}

void DelayPlugin::initialise (const PluginInitialisationInfo& info)
{
    sampleRate = info.sampleRate;
    line.setMaximumDelayInSamples ((int) std::ceil (maxDelaySeconds * sampleRate));
    line.prepare ({ sampleRate, (juce::uint32) info.blockSizeSamples, 2 });
    reset();
}

void DelayPlugin::reset()
{
    line.reset();
}

void DelayPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    auto* buffer = rc.destBuffer;

    if (buffer == nullptr || rc.bufferNumSamples <= 0)
        return;

    const int delay = getDelaySamples (rc.bpm);
    const float fbDb = feedbackDb->getCurrentValue();
    // At the lowest setting the repeats stop entirely instead of playing at -30 dB; -6 dB gives a
    // gain of about 0.5.
    const float feedback = fbDb <= feedbackOffDb ? 0.0f : juce::Decibels::decibelsToGain (fbDb);
    const float wet = mix->getCurrentValue();
    const float dry = 1.0f - wet;
    line.setDelay ((float) delay);

    for (int ch = 0; ch < juce::jmin (2, buffer->getNumChannels()); ++ch)
    {
        auto* samples = buffer->getWritePointer (ch, rc.bufferStartSample);

        for (int i = 0; i < rc.bufferNumSamples; ++i)
        {
            const float in = samples[i];
            const float echo = line.popSample (ch);
            // The pushed sample includes the echo just read, so repeat n arrives n delays late,
            // scaled by feedback to the power n - 1.
            line.pushSample (ch, in + feedback * echo);
            samples[i] = dry * in + wet * echo;
        }
    }
}

} // namespace daw

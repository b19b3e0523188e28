/*
 * Runs a polyphonic synth: every voice sums four oscillators (or noise), passes the sum through an
 * optional state-variable filter whose cut-off follows its envelope, and shapes the result with an
 * amplitude envelope. applyToBuffer hands playNotesIntoBlock callbacks that render a span of the
 * block and that start, stop or release notes. Voice settings are re-read from the parameters on
 * every note start and every render call. initialise must run first, because it sets the sample
 * rate and prepares each voice's oscillators, filter and envelopes.
 */
#include "daw/plugins/FourOscPlugin.h"
#include "daw/plugins/MidiSplitRendering.h"

namespace daw
{

const char* FourOscPlugin::xmlTypeName = "4osc";

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // The filter's cut-off follows its envelope in steps this many samples apart.
    constexpr int filterUpdateInterval = 16;

    /** The oscillators' wave shapes over a phase of -pi..pi. Naive shapes: the saw and square
        alias at high notes, which a polyphonic synth of this size accepts. */
    float sineWave (float x)       { return std::sin (x); }
    // The triangle is 1 at phase 0 and -1 at ±pi.
    float triangleWave (float x)   { return 1.0f - 2.0f * std::abs (x) / pi; }
    float sawWave (float x)        { return x / pi; }
    float squareWave (float x)     { return x < 0.0f ? -1.0f : 1.0f; }
    float silentWave (float)       { return 0.0f; }
}

FourOscPlugin::FourOscPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      filterType (addParam ("filter type", "Filter Type", "filterType", { 0.0f, 3.0f }, (float) lowPass)),
      filterFreq (addParam ("filter freq", "Filter Frequency", "filterFreq", { 20.0f, 20000.0f }, 8000.0f)),
      filterResonance (addParam ("filter resonance", "Filter Resonance", "filterResonance", { 0.1f, 10.0f }, 0.70710678f)),
      filterAmount (addParam ("filter amount", "Filter Envelope Amount", "filterAmount", { -8.0f, 8.0f }, 0.0f)),
      filterAttack (addParam ("filter attack", "Filter Attack", "filterAttack", { 0.0f, 10.0f }, 0.001f)),
      filterDecay (addParam ("filter decay", "Filter Decay", "filterDecay", { 0.0f, 10.0f }, 0.5f)),
      filterSustain (addParam ("filter sustain", "Filter Sustain", "filterSustain", { 0.0f, 1.0f }, 1.0f)),
      filterRelease (addParam ("filter release", "Filter Release", "filterRelease", { 0.0f, 10.0f }, 0.1f)),
      ampAttack (addParam ("amp attack", "Attack", "ampAttack", { 0.0f, 10.0f }, 0.001f)),
      ampDecay (addParam ("amp decay", "Decay", "ampDecay", { 0.0f, 10.0f }, 0.5f)),
      ampSustain (addParam ("amp sustain", "Sustain", "ampSustain", { 0.0f, 1.0f }, 0.8f)),
      ampRelease (addParam ("amp release", "Release", "ampRelease", { 0.0f, 10.0f }, 0.1f)),
      masterLevel (addParam ("master level", "Level", "masterLevel", { -100.0f, 0.0f }, -6.0f))
{
    for (int i = 0; i < numOscillators; ++i)
    {
        const auto n = juce::String (i + 1);
        // Only the first oscillator starts as a saw at full level; the other three start off at
        // half level.
        oscParams[(size_t) i].waveShape = addParam ("wave shape " + n, "Wave Shape " + n, juce::Identifier ("waveShape" + n),
                                                    { 0.0f, (float) numWaveShapes - 1 }, i == 0 ? (float) saw : (float) off);
        oscParams[(size_t) i].tune = addParam ("tune " + n, "Tune " + n, juce::Identifier ("tune" + n), { -36.0f, 36.0f }, 0.0f);
        oscParams[(size_t) i].level = addParam ("level " + n, "Level " + n, juce::Identifier ("level" + n), { 0.0f, 1.0f },
                                                i == 0 ? 1.0f : 0.5f);
    }
}

FourOscPlugin::~FourOscPlugin() = default;

void FourOscPlugin::initialise (const PluginInitialisationInfo& info)
{
    sampleRate = info.sampleRate;

    for (auto& v : voices)
    {
        for (auto& osc : v.oscillators)
        {
            // The silent shape gives every oscillator a valid function before any note plays.
            osc.initialise (silentWave);
            osc.prepare ({ sampleRate, (juce::uint32) info.blockSizeSamples, 1 });
        }

        // -1 matches no shape, so the first updateVoiceSettings call always assigns each
        // oscillator its function.
        v.shapes.fill (-1);
        v.filter.prepare ({ sampleRate, (juce::uint32) info.blockSizeSamples, 1 });
        v.ampEnvelope.setSampleRate (sampleRate);
        v.filterEnvelope.setSampleRate (sampleRate);
    }

    reset();
}

void FourOscPlugin::reset()
{
    for (auto& v : voices)
    {
        v.active = false;
        v.ampEnvelope.reset();
        v.filterEnvelope.reset();
        v.filter.reset();
    }
}

void FourOscPlugin::updateVoiceSettings (Voice& v) noexcept
{
    for (int i = 0; i < numOscillators; ++i)
    {
        const int shape = juce::roundToInt (oscParams[(size_t) i].waveShape->getCurrentValue());

        if (shape != v.shapes[(size_t) i])
        {
            v.shapes[(size_t) i] = shape;
            auto& osc = v.oscillators[(size_t) i];

            // Plain function pointers: assigning them to the oscillator's function never allocates.
            switch (shape)
            {
                case sine:      osc.initialise (sineWave); break;
                case triangle:  osc.initialise (triangleWave); break;
                case saw:       osc.initialise (sawWave); break;
                case square:    osc.initialise (squareWave); break;
                default:        osc.initialise (silentWave); break;
            }
        }

        const float tune = oscParams[(size_t) i].tune->getCurrentValue();
        // MIDI note 0 is about 8.18 Hz and each semitone multiplies by 2^(1/12). For example, note
        // 69 with a tune of 0 gives 440 Hz, and a tune of 12 doubles it.
        const auto frequency = (float) juce::MidiMessage::getMidiNoteInHertz (0) * std::pow (2.0f, (v.note + tune) / 12.0f);
        // The frequency is held below Nyquist, e.g. at most 21609 Hz at 44100. Forcing the value
        // skips the oscillator's smoothing so the pitch is exact at once.
        v.oscillators[(size_t) i].setFrequency (juce::jmin (frequency, (float) (0.49 * sampleRate)), true);
    }

    v.ampEnvelope.setParameters ({ ampAttack->getCurrentValue(), ampDecay->getCurrentValue(),
                                   ampSustain->getCurrentValue(), ampRelease->getCurrentValue() });
    v.filterEnvelope.setParameters ({ filterAttack->getCurrentValue(), filterDecay->getCurrentValue(),
                                      filterSustain->getCurrentValue(), filterRelease->getCurrentValue() });

    // Values round to the nearest type. Anything that is neither high-pass nor band-pass sets
    // low-pass, including no filter, which renderVoices then bypasses.
    const int type = juce::roundToInt (filterType->getCurrentValue());
    v.filter.setType (type == highPass ? juce::dsp::StateVariableTPTFilterType::highpass
                    : type == bandPass ? juce::dsp::StateVariableTPTFilterType::bandpass
                                       : juce::dsp::StateVariableTPTFilterType::lowpass);
    v.filter.setResonance (filterResonance->getCurrentValue());
}

void FourOscPlugin::startNote (int channel, int note, float velocity) noexcept
{
    // The first inactive voice wins. If every voice is active, the one with the smallest start
    // order (the oldest note) is stolen, e.g. of orders 5, 3 and 7, the voice at 3.
    auto* voice = &voices[0];

    for (auto& v : voices)
    {
        if (! v.active)
        {
            voice = &v;
            break;
        }

        if (v.startOrder < voice->startOrder)
            voice = &v;
    }

    voice->note = note;
    voice->channel = channel;
    voice->velocity = velocity;
    voice->startOrder = ++noteCounter;
    voice->active = true;
    // Settings are read before the oscillators are reset, so a changed wave shape is already in
    // place for the new note.
    updateVoiceSettings (*voice);

    for (auto& osc : voice->oscillators)
        osc.reset();

    // Filter and envelopes start from zero, so a stolen voice does not carry its previous note's
    // tail.
    voice->filter.reset();
    voice->ampEnvelope.reset();
    voice->filterEnvelope.reset();
    voice->ampEnvelope.noteOn();
    voice->filterEnvelope.noteOn();
}

// Every active voice with this channel and note is released; each keeps sounding through its
// release until its amplitude envelope ends.
void FourOscPlugin::stopNote (int channel, int note) noexcept
{
    for (auto& v : voices)
    {
        if (v.active && v.note == note && v.channel == channel)
        {
            v.ampEnvelope.noteOff();
            v.filterEnvelope.noteOff();
        }
    }
}

void FourOscPlugin::renderVoices (juce::AudioBuffer<float>& buffer, int start, int num) noexcept
{
    // The master level in dB becomes a linear gain, with -100 dB and below counting as silence;
    // this and the other shared values are read once per call.
    const float level = juce::Decibels::decibelsToGain (masterLevel->getCurrentValue(), -100.0f);
    const int type = juce::roundToInt (filterType->getCurrentValue());
    const float cutoff = filterFreq->getCurrentValue();
    const float amount = filterAmount->getCurrentValue();
    const float maxCutoff = (float) (0.49 * sampleRate);

    std::array<float, numOscillators> levels;

    for (int i = 0; i < numOscillators; ++i)
        levels[(size_t) i] = oscParams[(size_t) i].level->getCurrentValue();

    auto* left = buffer.getWritePointer (0, start);
    // With a single channel there is no right side, and the mono voice sum goes only to the left.
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, start) : nullptr;

    for (auto& v : voices)
    {
        if (! v.active)
            continue;

        updateVoiceSettings (v);

        for (int i = 0; i < num; ++i)
        {
            // Once the amplitude envelope has finished, the voice is freed and the rest of this
            // span is skipped for it.
            if (! v.ampEnvelope.isActive())
            {
                v.active = false;
                break;
            }

            float sample = 0.0f;

            for (int o = 0; o < numOscillators; ++o)
            {
                const auto shape = v.shapes[(size_t) o];

                if (shape == off)
                    continue;

                // Noise uses the voice's own random generator, scaled to -1..1, and bypasses the
                // oscillator.
                const float wave = shape == noise ? v.random.nextFloat() * 2.0f - 1.0f
                                                  : v.oscillators[(size_t) o].processSample (0.0f);
                sample += wave * levels[(size_t) o];
            }

            // The filter envelope advances on every sample, even when no filter is in use, so it
            // stays in step with the amplitude envelope.
            const float filterEnv = v.filterEnvelope.getNextSample();

            if (type != noFilter)
            {
                if (i % filterUpdateInterval == 0)
                    v.filter.setCutoffFrequency (juce::jlimit (20.0f, maxCutoff, cutoff * std::exp2 (amount * filterEnv)));

                sample = v.filter.processSample (0, sample);
            }

            sample *= v.ampEnvelope.getNextSample() * v.velocity * level;
            // Voices add to what the buffer already holds, so several voices mix together.
            left[i] += sample;

            if (right != nullptr)
                right[i] += sample;
        }
    }
}

void FourOscPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0 || rc.destBuffer->getNumChannels() == 0)
        return;

    playNotesIntoBlock (rc,
        [&] (int start, int num)                    { renderVoices (*rc.destBuffer, start, num); },
        [&] (int channel, int note, float velocity) { startNote (channel, note, velocity); },
        [&] (int channel, int note)                 { stopNote (channel, note); },
        [&] (int channel)
        {
            // A negative channel releases voices on every channel; otherwise only voices on that
            // channel are released.
            for (auto& v : voices)
                if (v.active && (channel < 0 || v.channel == channel))
                    stopNote (v.channel, v.note);
        });
}

} // namespace daw

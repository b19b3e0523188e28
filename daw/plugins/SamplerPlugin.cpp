/*
 * Plays the sounds of the state's "SOUND" children from MIDI. reloadSounds decodes them into a
 * SamplerSoundSet on the message thread, at construction and whenever the watcher reports a
 * change, and publishes the set through the RealtimeSwap. Each block, applyToBuffer takes the
 * current set and stops every voice if the set was replaced. It then lets playNotesIntoBlock cut
 * the block at MIDI events, starting, releasing and rendering voices in between. Voices are a
 * fixed array, each holding a pointer to the sound it plays. A null pointer marks a free voice;
 * renderVoices sets it once the file runs out or the release ends.
 */
#include "daw/plugins/SamplerPlugin.h"
#include "daw/plugins/MidiSplitRendering.h"
#include "daw/PluginHost.h"

namespace daw
{

const char* SamplerPlugin::xmlTypeName = "sampler";

SamplerPlugin::SamplerPlugin (const PluginCreationInfo& info)
    : BuiltInPlugin (info),
      levelDb (addParam ("level", "Level", "level", { -100.0f, 12.0f }, 0.0f)),
      soundsWatcher (state, [this] { reloadSounds(); })
{
    // The watcher only reports changes, so the sounds already in the state when the plugin is
    // created are read here.
    reloadSounds();
}

SamplerPlugin::~SamplerPlugin() = default;

void SamplerPlugin::reloadSounds()
{
    // Without a host the resolver stays empty, so a relative source becomes an empty File, which
    // readFile reports as a missing file.
    std::function<juce::File (const juce::String&)> resolver;

    if (host != nullptr)
        resolver = host->getFilePathResolver();

    auto set = SamplerSoundSet::fromState (state, resolver);
    // Copied before the set is moved away below.
    loadErrors = set->errors;

    for (auto& e : loadErrors)
        juce::Logger::writeToLog ("Sampler: " + e);

    // Ownership passes to sounds; the audio thread sees the new set on its next call to current(),
    // which reports it as replaced.
    sounds.publish (std::move (set));
}

juce::Result SamplerPlugin::addSound (const juce::File& file, const juce::String& name, int keyNote,
                                      int minNote, int maxNote, float gainDb, float pan)
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    // Decoded here only to check that the file is usable. The audio is dropped, and the file is
    // decoded again when the appended child makes the watcher reload the whole set.
    const auto result = SamplerSoundSet::readFile (file, audio, rate);

    if (result.failed())
        return result;

    juce::ValueTree sound ("SOUND");
    sound.setProperty ("source", file.getFullPathName(), nullptr);
    sound.setProperty ("name", name, nullptr);
    sound.setProperty ("keyNote", juce::jlimit (0, 127, keyNote), nullptr);
    // A range given in reverse is put in order: minNote 72 with maxNote 60 stores 60..72.
    sound.setProperty ("minNote", juce::jlimit (0, 127, juce::jmin (minNote, maxNote)), nullptr);
    sound.setProperty ("maxNote", juce::jlimit (0, 127, juce::jmax (minNote, maxNote)), nullptr);
    // A non-finite gain becomes 0 dB, and 30 dB is held to 24 dB; pan below is treated the same
    // way within -1..1.
    sound.setProperty ("gainDb", std::isfinite (gainDb) ? juce::jlimit (-100.0f, 24.0f, gainDb) : 0.0f, nullptr);
    sound.setProperty ("pan", std::isfinite (pan) ? juce::jlimit (-1.0f, 1.0f, pan) : 0.0f, nullptr);
    // Appending fires the StateWatcher, which calls reloadSounds.
    state.appendChild (sound, nullptr);
    return juce::Result::ok();
}

void SamplerPlugin::removeSound (int index)
{
    int n = 0;

    // index counts only "SOUND" children, so other children in between are skipped; an index
    // beyond the last sound removes nothing.
    for (int i = 0; i < state.getNumChildren(); ++i)
        if (state.getChild (i).hasType ("SOUND") && n++ == index)
            return state.removeChild (i, nullptr);
}

int SamplerPlugin::getNumSounds() const
{
    int n = 0;

    for (auto child : state)
        n += child.hasType ("SOUND") ? 1 : 0;

    return n;
}

void SamplerPlugin::initialise (const PluginInitialisationInfo& info)
{
    sampleRate = info.sampleRate;
    sounds.collectGarbage();
    reset();
}

void SamplerPlugin::reset()
{
    for (auto& v : voices)
    {
        v.envelope.setSampleRate (sampleRate);
        // No attack or decay and full sustain: a voice sounds at full level at once, and the
        // envelope only shapes the release (0.01 s, so 480 samples at 48 kHz).
        v.envelope.setParameters ({ 0.0f, 0.0f, 1.0f, (float) releaseSeconds });
    }

    // Every voice falls silent at once, without a release.
    stopAllVoices();
}

void SamplerPlugin::stopAllVoices() noexcept
{
    for (auto& v : voices)
    {
        v.sound = nullptr;
        v.envelope.reset();
    }
}

void SamplerPlugin::startNote (const SamplerSoundSet& set, int channel, int note, float velocity) noexcept
{
    // Each sound whose range holds the note takes a voice of its own, so a key covered by three
    // sounds uses three voices.
    for (auto& sound : set.sounds)
    {
        if (note < sound.minNote || note > sound.maxNote)
            continue;

        // Takes the first free voice. If all sound, it takes the one with the smallest startOrder,
        // which is the oldest note.
        auto* voice = &voices[0];

        for (auto& v : voices)
        {
            if (v.sound == nullptr)
            {
                voice = &v;
                break;
            }

            if (v.startOrder < voice->startOrder)
                voice = &v;
        }

        // Maps pan -1..1 to 0..1; the side away from the pan is cut while the near side stays at
        // 1. Pan 0.5 gives p 0.75, left 0.5, right 1; centre gives 1 on both sides.
        const float p = (sound.pan + 1.0f) * 0.5f;
        voice->sound = &sound;
        voice->note = note;
        voice->channel = channel;
        voice->position = 0.0;
        // Semitone ratio times the ratio of the file's rate to the output rate. Note 72 on keyNote
        // 60, with a 44100 Hz file at 48000 Hz, gives 2 × 0.91875 = 1.8375 source samples per
        // output sample.
        voice->increment = std::pow (2.0, (note - sound.keyNote) / 12.0) * sound.fileSampleRate / sampleRate;
        voice->gainLeft = sound.gain * velocity * juce::jmin (1.0f, 2.0f * (1.0f - p));
        voice->gainRight = sound.gain * velocity * juce::jmin (1.0f, 2.0f * p);
        voice->startOrder = ++noteCounter;
        voice->envelope.reset();
        voice->envelope.noteOn();
    }
}

void SamplerPlugin::stopNote (int channel, int note) noexcept
{
    // Starts the release of every voice of this note and channel, one per matching sound;
    // renderVoices frees each voice once its envelope is no longer active.
    for (auto& v : voices)
        if (v.sound != nullptr && v.note == note && v.channel == channel)
            v.envelope.noteOff();
}

void SamplerPlugin::renderVoices (juce::AudioBuffer<float>& buffer, int start, int num) noexcept
{
    // Read once per call, so level changes take effect at the boundaries where playNotesIntoBlock
    // splits the block.
    const float level = juce::Decibels::decibelsToGain (levelDb->getCurrentValue(), -100.0f);
    auto* left = buffer.getWritePointer (0, start);
    // A mono destination gets both sides mixed into channel 0.
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, start) : nullptr;

    for (auto& v : voices)
    {
        if (v.sound == nullptr)
            continue;

        const auto& audio = v.sound->audio;
        const int length = audio.getNumSamples();
        const auto* srcLeft = audio.getReadPointer (0);
        // A mono file feeds both sides from its only channel.
        const auto* srcRight = audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0);

        for (int i = 0; i < num; ++i)
        {
            const auto index = (int) v.position;

            // Interpolation reads index + 1, so a voice ends when that sample lies past the file's
            // end; it also ends when the release has finished.
            if (index + 1 >= length || ! v.envelope.isActive())
            {
                v.sound = nullptr;
                break;
            }

            // Linear interpolation between neighbouring samples.
            const auto frac = (float) (v.position - index);
            const float l = srcLeft[index] + frac * (srcLeft[index + 1] - srcLeft[index]);
            const float r = srcRight[index] + frac * (srcRight[index + 1] - srcRight[index]);
            const float env = v.envelope.getNextSample() * level;

            if (right != nullptr)
            {
                left[i] += l * v.gainLeft * env;
                right[i] += r * v.gainRight * env;
            }
            else
            {
                // Averages the two sides so a centred sound keeps the level of one side.
                left[i] += 0.5f * (l * v.gainLeft + r * v.gainRight) * env;
            }

            v.position += v.increment;
        }
    }
}

void SamplerPlugin::applyToBuffer (const PluginRenderContext& rc)
{
    bool replaced = false;
    // replaced is true when a new set was published since the last call.
    auto* set = sounds.current (&replaced);

    // Voices point into the sounds they play, which the message thread deletes once replaced.
    if (replaced)
        stopAllVoices();

    // Checked only after the voices are stopped, so pointers into a replaced set are dropped even
    // for a block that renders nothing.
    if (rc.destBuffer == nullptr || rc.bufferNumSamples <= 0 || rc.destBuffer->getNumChannels() == 0)
        return;

    // playNotesIntoBlock receives four callbacks: render a stretch, start a note, release a note,
    // and release one channel's voices (or every channel's when the channel is negative). Note-ons
    // are ignored while no set has been published.
    playNotesIntoBlock (rc,
        [&] (int start, int num)                    { renderVoices (*rc.destBuffer, start, num); },
        [&] (int channel, int note, float velocity) { if (set != nullptr) startNote (*set, channel, note, velocity); },
        [&] (int channel, int note)                 { stopNote (channel, note); },
        [&] (int channel)
        {
            for (auto& v : voices)
                if (v.sound != nullptr && (channel < 0 || v.channel == channel))
                    v.envelope.noteOff();
        });
}

} // namespace daw

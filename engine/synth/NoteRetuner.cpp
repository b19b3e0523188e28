#include "NoteRetuner.h"

namespace daw
{

namespace
{
    constexpr int nonRealTime = 0x7e;
    constexpr int realTime = 0x7f;
    constexpr int allDevices = 0x7f;
    constexpr int tuningStandard = 0x08;
    constexpr int singleNoteChangeWithBank = 0x07;
    constexpr int headerLength = 7;
    constexpr int bytesPerKey = 4;
}

NoteRetuner::NoteRetuner (fluid_synth_t& s)
    : synth (s)
{
    // FluidSynth answers tuning messages for its own device id or for all devices.
    fluid_settings_getint (fluid_synth_get_settings (&synth), "synth.device-id", &deviceId);
}

bool NoteRetuner::handleSystemExclusive (const juce::uint8* d, int length) noexcept
{
    if (length < headerLength
         || (d[0] != nonRealTime && d[0] != realTime)
         || (d[1] != deviceId && d[1] != allDevices && deviceId != allDevices)
         || d[2] != tuningStandard || d[3] != singleNoteChangeWithBank
         || d[4] != tuningBank || d[5] >= numChannels
         || length != headerLength + bytesPerKey * d[6])
        return false;

    auto channel = (int) d[5];
    auto isRealTime = d[0] == realTime;

    for (int i = 0; i < d[6]; ++i)
    {
        auto* entry = d + headerLength + bytesPerKey * i;
        auto key = (int) entry[0];
        auto semitone = (int) entry[1];
        auto fraction = ((int) entry[2] << 7) | (int) entry[3];

        // 7f 7f 7f leaves the key as it is.
        if (key > 127 || (semitone == 0x7f && fraction == 0x3fff))
            continue;

        auto cents = (float) (semitone * 100.0 + fraction * 100.0 / 16384.0 - key * 100.0);
        deviations[(size_t) channel][(size_t) key] = cents;

        if (isRealTime)
        {
            auto numVoices = collectVoices (channel, key);

            for (int v = 0; v < numVoices; ++v)
                if (fluid_voice_is_on (voiceList[(size_t) v]))
                    retuneVoice (voiceList[(size_t) v], cents);
        }
    }

    commitVoiceChanges();
    return true;
}

void NoteRetuner::noteStarted (int channel, int key) noexcept
{
    if (channel < 0 || channel >= numChannels || key < 0 || key > 127)
        return;

    auto cents = deviations[(size_t) channel][(size_t) key];

    if (cents == 0.0f)
        return;

    // The voices of the newest note on this key carry the highest note id.
    auto numVoices = collectVoices (channel, key);
    unsigned int newest = 0;
    bool found = false;

    for (int v = 0; v < numVoices; ++v)
    {
        auto* voice = voiceList[(size_t) v];

        if (fluid_voice_is_on (voice) && (! found || fluid_voice_get_id (voice) > newest))
        {
            newest = fluid_voice_get_id (voice);
            found = true;
        }
    }

    for (int v = 0; v < numVoices && found; ++v)
    {
        auto* voice = voiceList[(size_t) v];

        if (fluid_voice_is_on (voice) && fluid_voice_get_id (voice) == newest)
            retuneVoice (voice, cents);
    }

    commitVoiceChanges();
}

void NoteRetuner::commitVoiceChanges() noexcept
{
    // Voice changes made outside a synthesiser call are queued for the renderer and handed over
    // only when a synthesiser call returns; this call does nothing else.
    fluid_synth_get_gain (&synth);
}

void NoteRetuner::reset() noexcept
{
    for (auto& channel : deviations)
        channel.fill (0.0f);

    retunedVoices.fill ({});
}

int NoteRetuner::collectVoices (int channel, int key) noexcept
{
    voiceList.fill (nullptr);
    fluid_synth_get_voicelist (&synth, voiceList.data(), (int) voiceList.size() - 1, -1);

    int count = 0;

    for (auto* voice : voiceList)
    {
        if (voice == nullptr)
            break;

        if (fluid_voice_get_channel (voice) == channel && fluid_voice_get_key (voice) == key)
            voiceList[(size_t) count++] = voice;
    }

    return count;
}

void NoteRetuner::retuneVoice (fluid_voice_t* voice, float cents) noexcept
{
    // A voice slot is reused for later notes, so a record counts only while its note id matches.
    auto id = fluid_voice_get_id (voice);
    RetunedVoice* record = nullptr;

    for (auto& r : retunedVoices)
    {
        if (r.voice == voice)
        {
            record = &r;
            break;
        }

        if (record == nullptr && r.voice == nullptr)
            record = &r;
    }

    auto applied = (record != nullptr && record->voice == voice && record->id == id) ? record->cents : 0.0f;

    fluid_voice_gen_incr (voice, GEN_FINETUNE, cents - applied);
    fluid_voice_update_param (voice, GEN_FINETUNE);

    if (record != nullptr)
        *record = { voice, id, cents };
}

} // namespace daw

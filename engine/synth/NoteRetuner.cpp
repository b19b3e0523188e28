#include "NoteRetuner.h"

namespace daw
{

namespace
{
    enum Controller
    {
        dataEntryMsb = 6,
        nrpnLsb = 98,
        nrpnMsb = 99,
        rpnLsb = 100,
        rpnMsb = 101
    };

    enum RegisteredParameter
    {
        tuningProgramSelect = 3,
        tuningBankSelect = 4
    };
}

int NoteRetuner::fluidDeviceId (fluid_synth_t& s)
{
    // FluidSynth answers tuning messages for its own device id or for all devices.
    int id = 0;
    fluid_settings_getint (fluid_synth_get_settings (&s), "synth.device-id", &id);
    return id;
}

NoteRetuner::NoteRetuner (fluid_synth_t& s)
    : synth (s), tables (fluidDeviceId (s))
{
}

bool NoteRetuner::handleSystemExclusive (const juce::uint8* d, int length) noexcept
{
    auto change = tables.handleSystemExclusive (d, length);

    if (change.channelsToUpdate != 0)
        retuneSoundingNotes (change.channelsToUpdate);

    return change.wasTuningMessage;
}

bool NoteRetuner::isTuningParameterSelected (int channel) const noexcept
{
    if (channel < 0 || channel >= numChannels || nrpnActive[(size_t) channel])
        return false;

    int msb = -1, lsb = -1;
    fluid_synth_get_cc (&synth, channel, rpnMsb, &msb);
    fluid_synth_get_cc (&synth, channel, rpnLsb, &lsb);
    return msb == 0 && (lsb == tuningProgramSelect || lsb == tuningBankSelect);
}

bool NoteRetuner::handleController (int channel, int controller, int value) noexcept
{
    if (channel < 0 || channel >= numChannels)
        return false;

    // FluidSynth routes data entry to the non-registered parameter from the moment its LSB is
    // selected until a registered one is selected again.
    if (controller == nrpnLsb)
        nrpnActive[(size_t) channel] = true;
    else if (controller == rpnLsb || controller == rpnMsb)
        nrpnActive[(size_t) channel] = false;

    if (controller != dataEntryMsb || ! isTuningParameterSelected (channel))
        return false;

    int lsb = -1;
    fluid_synth_get_cc (&synth, channel, rpnLsb, &lsb);

    if (lsb == tuningBankSelect)
    {
        tables.selectBank (channel, value);
    }
    else
    {
        auto change = tables.selectProgram (channel, value);
        retuneSoundingNotes (change.channelsToUpdate);
    }

    return true;
}

void NoteRetuner::noteStarted (int channel, int key) noexcept
{
    if (channel < 0 || channel >= numChannels || key < 0 || key > 127)
        return;

    auto cents = tables.getDeviation (channel, key);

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

void NoteRetuner::retuneSoundingNotes (juce::uint32 channels) noexcept
{
    if (channels == 0)
        return;

    voiceList.fill (nullptr);
    fluid_synth_get_voicelist (&synth, voiceList.data(), (int) voiceList.size() - 1, -1);

    // As FluidSynth applies a tuning at once: to the held notes of the channels concerned.
    for (auto* voice : voiceList)
    {
        if (voice == nullptr)
            break;

        auto channel = fluid_voice_get_channel (voice);

        if (channel >= 0 && channel < numChannels && (channels & (1u << channel)) != 0 && fluid_voice_is_on (voice))
            retuneVoice (voice, tables.getDeviation (channel, fluid_voice_get_key (voice)));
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
    tables.reset();
    nrpnActive.fill (false);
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

    if (cents == applied)
        return;

    fluid_voice_gen_incr (voice, GEN_FINETUNE, cents - applied);
    fluid_voice_update_param (voice, GEN_FINETUNE);

    if (record != nullptr)
        *record = { voice, id, cents };
}

} // namespace daw

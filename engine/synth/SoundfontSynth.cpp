#include "SoundfontSynth.h"
#include "SharedSoundfonts.h"
#include "FluidSynthLog.h"
#include "InlineParallelRegions.h"
#include "platform/FileNames.h"

#include <cmath>

namespace daw
{

const char* SoundfontSynth::xmlTypeName = "sfsynth";

namespace
{
    constexpr int numChannels = NoteRetuner::numChannels;
    constexpr int tuningBank = NoteRetuner::tuningBank;
    constexpr int polyphony = 64;
}

//==============================================================================
namespace
{
    /** Raised for as long as it lives: blocks that start meanwhile skip themselves. */
    struct LoadingFlag
    {
        explicit LoadingFlag (std::atomic<bool>& f) : flag (f), previous (f.exchange (true)) {}
        ~LoadingFlag()      { flag.exchange (previous); }

        std::atomic<bool>& flag;
        const bool previous;
    };
}

SoundfontSynth::Instance::~Instance()
{
    retuner.reset();

    if (synth != nullptr)
        delete_fluid_synth (synth);
}

//==============================================================================
SoundfontSynth::SoundfontSynth (const PluginCreationInfo& info)
    : Plugin (info)
{
    FluidSynthLog::install();

    // Reverb and chorus keep FluidSynth's defaults (both on).
    settings = new_fluid_settings();
    // The synthesiser is only used from one thread at a time (see loadSoundfont), so FluidSynth's
    // own mutex would only make the audio thread lock.
    fluid_settings_setint (settings, "synth.threadsafe-api", 0);
    // The polyphony is set here rather than with fluid_synth_set_polyphony, which would leave the
    // mixer to resize its voice lists (allocating) in the first rendered block.
    fluid_settings_setint (settings, "synth.polyphony", polyphony);

    double defaultRate = 44100.0;
    fluid_settings_getnum_default (settings, "synth.sample-rate", &defaultRate);
    live = makeInstance (defaultRate);
    offline = makeInstance (defaultRate);

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        logTimer.startTimer (250);
}

SoundfontSynth::~SoundfontSynth()
{
    logTimer.stopTimer();
    writePendingLogLines();
    stopWaitingForPreload();

    live.reset();
    offline.reset();
    delete_fluid_settings (settings);

    notifyListenersOfDeletion();
}

std::unique_ptr<SoundfontSynth::Instance> SoundfontSynth::makeInstance (double sampleRate)
{
    fluid_settings_setnum (settings, "synth.sample-rate", sampleRate);

    auto instance = std::make_unique<Instance>();
    auto* synth = new_fluid_synth (settings);
    instance->synth = synth;
    instance->sampleRate = sampleRate;
    jassert (fluid_synth_get_internal_bufsize (synth) == gridSize);

    SharedSoundfonts::attachTo (synth);
    instance->retuner = std::make_unique<NoteRetuner> (*synth);

    instance->lastAppliedGain = gain.load();
    fluid_synth_set_gain (synth, instance->lastAppliedGain);
    applyReverbAndChorus (*instance, effectsWanted.load());

    for (int program = 0; program < numChannels; ++program)
        fluid_synth_activate_key_tuning (synth, tuningBank, program, "tuning", nullptr, 0);

    if (loadedFile != juce::File())
        loadInto (*instance, loadedFile);

    return instance;
}

//==============================================================================
juce::String SoundfontSynth::getName() const                 { return TRANS ("SoundfontSynth"); }
juce::String SoundfontSynth::getShortName (int)              { return "SoundfontSynth"; }
juce::String SoundfontSynth::getSelectableDescription()      { return TRANS ("SFST"); }

void SoundfontSynth::initialise (const PluginInitialisationInfo& info)
{
    // Nothing renders the plugin while it is initialised; the flag keeps it that way should a
    // graph of other settings still hold it.
    const LoadingFlag loading (isLoading);
    waitForRenderingBlock();

    // The live instance keeps its channels unless the rate changes; renders start afresh.
    if (live->sampleRate != info.sampleRate)
        live = makeInstance (info.sampleRate);

    offline = makeInstance (info.sampleRate);

    for (auto* instance : { live.get(), offline.get() })
        startFromKeptSettings (*instance);
}

void SoundfontSynth::startFromKeptSettings (Instance& instance)
{
    selectTunings (instance);

    // The master tuning first: a channel's own tuning (registered parameters 1 and 2) sets the
    // same generators, and must not be overwritten by the next block.
    applyMasterTuning (instance);

    for (auto& message : channelSettings.getMessages())
        handleMidiMessage (instance, message.getRawData(), message.getRawDataSize());
}

void SoundfontSynth::reset()
{
    for (auto* instance : { live.get(), offline.get() })
    {
        fluid_synth_system_reset (instance->synth);
        selectTunings (*instance);
        instance->lastAppliedTuning = 0.0f;
    }
}

void SoundfontSynth::waitForRenderingBlock()
{
    while (isRendering.load())
        juce::Thread::sleep (1);
}

void SoundfontSynth::keepChannelSetting (const juce::MidiMessage& message)
{
    channelSettings.remember (message);
}

//==============================================================================
void SoundfontSynth::selectTunings()
{
    selectTunings (*live);
    selectTunings (*offline);
}

void SoundfontSynth::selectTunings (Instance& instance)
{
    instance.retuner->reset();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // FluidSynth's tunings stay in equal temperament; the retuner holds the real ones.
        if (fluid_synth_activate_tuning (instance.synth, channel, tuningBank, channel, 0) != FLUID_OK)
            juce::Logger::writeToLog ("Select tuning failed!");
    }
}

void SoundfontSynth::applyMasterTuning()
{
    applyMasterTuning (*live);
}

void SoundfontSynth::applyMasterTuning (Instance& instance) noexcept
{
    auto tuning = masterTuning.load();
    auto semitones = 12.0 * std::log2 ((double) tuning / 13.75) + 9.0 - 69.0;
    auto coarse = std::trunc (semitones);
    auto fine = (semitones - coarse) * 100.0;

    setGeneratorOnAllChannels (instance, GEN_COARSETUNE, (float) coarse);
    setGeneratorOnAllChannels (instance, GEN_FINETUNE, (float) fine);

    instance.lastAppliedTuning = tuning;
}

void SoundfontSynth::setGeneratorOnAllChannels (Instance& instance, int generator, float value) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        fluid_synth_set_gen (instance.synth, channel, generator, value);
}

void SoundfontSynth::applyReverbAndChorus (Instance& instance, bool on) noexcept
{
    // -1: every effects group.
    fluid_synth_reverb_on (instance.synth, -1, on ? 1 : 0);
    fluid_synth_chorus_on (instance.synth, -1, on ? 1 : 0);
    instance.effectsApplied = on;
}

void SoundfontSynth::setMasterTuning (float hertz)
{
    if (hertz >= 400.0f && hertz <= 500.0f)
        masterTuning.exchange (hertz);
    else
        juce::Logger::writeToLog ("SoundfontSynth: Master tuning out of range: " + juce::String (hertz));
}

void SoundfontSynth::setGain (float newGain)
{
    // FluidSynth limits the gain to this range as well.
    gain.store (juce::jlimit (0.0f, 10.0f, newGain));
}

//==============================================================================
bool SoundfontSynth::loadSoundfont (const juce::File& file)
{
    if (file == soundfontFile)
        return false;

    soundfontFile = file;
    return loadNow();
}

bool SoundfontSynth::loadNow()
{
    // Blocks that start from now on skip themselves; a block that was already past its check is
    // waited for, so the synthesiser is never reloaded while it renders.
    const LoadingFlag loading (isLoading);
    waitForRenderingBlock();

    reset();

    for (auto* instance : { live.get(), offline.get() })
    {
        if (fluid_synth_sfcount (instance->synth) > 0)
            if (fluid_synth_sfunload (instance->synth, instance->soundfontId, 1) == FLUID_FAILED)
                return false;

        instance->soundfontId = FLUID_FAILED;
    }

    loadedFile = juce::File();
    auto fileName = platform::toNarrowFileName (soundfontFile);

    if (! fileName.empty() && SharedSoundfonts::isPreloading (fileName))
    {
        waitForPreloadOfNewFile();
        return true;
    }

    waitingForPreload.store (false);
    const bool loaded = loadInto (*live, soundfontFile) && loadInto (*offline, soundfontFile);

    if (loaded)
        loadedFile = soundfontFile;

    // The reset took the channels back to their defaults; the kept settings hold all the same.
    for (auto* instance : { live.get(), offline.get() })
        startFromKeptSettings (*instance);

    return loaded;
}

bool SoundfontSynth::loadInto (Instance& instance, const juce::File& file)
{
    // Read once into the shared set, a file costs no reading for another instance.
    auto fileName = platform::toNarrowFileName (file);
    instance.soundfontId = fluid_synth_sfload (instance.synth, fileName.empty() ? nullptr : fileName.c_str(), 1);
    return instance.soundfontId != FLUID_FAILED;
}

//==============================================================================
void SoundfontSynth::applyToBuffer (const PluginRenderContext& rc)
{
    // Raised before isLoading is read, so a load either sees this block running or the block
    // sees the load (both sequentially consistent).
    isRendering.store (true);

    if (! isLoading.load() && ! waitingForPreload.load() && rc.destBuffer != nullptr)
        renderBlock (rc.isRendering ? *offline : *live, rc);

    isRendering.store (false);
}

void SoundfontSynth::renderBlock (Instance& instance, const PluginRenderContext& rc) noexcept
{
    // FluidSynth's reverb and chorus run in a parallel region of their own.
    const InlineParallelRegions::ScopedInline inlineRegions;
    auto* synth = instance.synth;

    if (auto wanted = effectsWanted.load(); wanted != instance.effectsApplied)
        applyReverbAndChorus (instance, wanted);

    if (masterTuning.load() != instance.lastAppliedTuning)
        applyMasterTuning (instance);

    auto wantedGain = gain.load();

    if (wantedGain != instance.lastAppliedGain)
    {
        fluid_synth_set_gain (synth, wantedGain);
        instance.lastAppliedGain = wantedGain;
    }

    if (rc.bufferForMidiMessages != nullptr && rc.bufferForMidiMessages->isAllNotesOff)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            fluid_synth_all_notes_off (synth, channel);

        // Playback starts (or jumps) here: its notes fall on steps that start here too.
        if (rc.isPlaying)
            restartGrid (instance);
    }

    auto& dest = *rc.destBuffer;
    auto numDestChannels = dest.getNumChannels();
    auto start = rc.bufferStartSample;

    // A block reaching past its buffer would be a caller's mistake; it must not write out of bounds.
    jassert (start >= 0 && start + rc.bufferNumSamples <= dest.getNumSamples());
    const auto numSamplesInBlock = start < 0 ? 0 : juce::jlimit (0, juce::jmax (0, dest.getNumSamples() - start),
                                                                   rc.bufferNumSamples);
    auto remaining = numSamplesInBlock;

    auto numTimed = collectBlockMidi (rc);
    int nextMessage = 0;

    while (remaining > 0)
    {
        // Calls end on the instance's 32-sample marks, so a message handed over before a call
        // starts at the nearest step beginning (see the class comment).
        auto numSamples = juce::jmin (remaining, subBlockSize - (int) (instance.framesRendered % subBlockSize));

        for (; nextMessage < numTimed && blockMidi[(size_t) nextMessage].position < start + numSamples; ++nextMessage)
        {
            auto& midi = *rc.bufferForMidiMessages;
            auto index = blockMidi[(size_t) nextMessage].index;
            handleMidiMessage (instance, midi.getRawData (index), midi[index].size);
        }

        std::fill (scratchLeft.begin(), scratchLeft.end(), 0.0f);
        std::fill (scratchRight.begin(), scratchRight.end(), 0.0f);
        fluid_synth_write_float (synth, numSamples, scratchLeft.data(), 0, 1, scratchRight.data(), 0, 1);
        instance.framesRendered += numSamples;

        if (numDestChannels >= 1)
            dest.copyFrom (0, start, scratchLeft.data(), numSamples);

        if (numDestChannels >= 2)
            dest.copyFrom (1, start, scratchRight.data(), numSamples);

        remaining -= numSamples;
        start += numSamples;
    }

    for (int channel = 2; channel < numDestChannels && numSamplesInBlock > 0; ++channel)
        dest.clear (channel, rc.bufferStartSample, numSamplesInBlock);

    if (auto refused = instance.retuner->takeNumRefusedChanges(); refused > 0)
        pendingRefusedTunings.fetch_add (refused);
}

void SoundfontSynth::restartGrid (Instance& instance) noexcept
{
    // The rest of the current step was rendered already; taking it out of the synthesiser (and
    // dropping it) makes the next call start a new step.
    if (auto rest = (int) ((gridSize - instance.framesRendered % gridSize) % gridSize); rest > 0)
    {
        fluid_synth_write_float (instance.synth, rest, scratchLeft.data(), 0, 1, scratchRight.data(), 0, 1);
        instance.framesRendered += rest;
    }
}

int SoundfontSynth::collectBlockMidi (const PluginRenderContext& rc) noexcept
{
    auto* midi = rc.bufferForMidiMessages;

    if (midi == nullptr)
        return 0;

    auto blockStart = (double) rc.bufferStartSample;
    auto blockEnd = blockStart + rc.bufferNumSamples;
    int count = 0;

    // Time stamps are sample positions; each message plays at the whole sample it falls in. An
    // insertion sort keeps equal positions in array order and costs nothing on sorted input.
    for (int i = 0; i < midi->size() && count < (int) blockMidi.size(); ++i)
    {
        auto position = std::trunc ((*midi)[i].timeStamp);

        if (! (position >= blockStart && position < blockEnd))
            continue;

        TimedMessage entry { (int) position, i };
        auto slot = count++;

        for (; slot > 0 && blockMidi[(size_t) slot - 1].position > entry.position; --slot)
            blockMidi[(size_t) slot] = blockMidi[(size_t) slot - 1];

        blockMidi[(size_t) slot] = entry;
    }

    return count;
}

//==============================================================================
void SoundfontSynth::handleMidiMessage (const juce::MidiMessage& message)
{
    handleMidiMessage (*live, message.getRawData(), message.getRawDataSize());
}

void SoundfontSynth::handleMidiMessage (const juce::uint8* data, int numBytes) noexcept
{
    handleMidiMessage (*live, data, numBytes);
}

void SoundfontSynth::handleMidiMessage (Instance& instance, const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes <= 0)
        return;

    auto status = (int) data[0];
    auto* synth = instance.synth;

    if (status == 0xf0)
    {
        handleSystemExclusive (instance, data, numBytes);
        return;
    }

    if (status < 0x80 || status >= 0xf0)
        return;

    auto channel = status & 0x0f;
    auto type = status & 0xf0;
    auto numDataBytes = (type == 0xc0 || type == 0xd0) ? 1 : 2;

    if (numBytes < 1 + numDataBytes)
        return;

    auto data1 = (int) data[1];
    auto data2 = numDataBytes > 1 ? (int) data[2] : 0;

    switch (type)
    {
        case 0x90:
            if (data2 > 0)
            {
                if (fluid_synth_noteon (synth, channel, data1, data2) == FLUID_OK)
                    instance.retuner->noteStarted (channel, data1);
                else
                    pendingNoteFailures.fetch_add (1);

                break;
            }

            fluid_synth_noteoff (synth, channel, data1);
            break;

        case 0x80:  fluid_synth_noteoff (synth, channel, data1); break;
        case 0xc0:  fluid_synth_program_change (synth, channel, data1); break;
        case 0xb0:  controllerChange (instance, channel, data1, data2); break;
        case 0xe0:  fluid_synth_pitch_bend (synth, channel, data1 | (data2 << 7)); break;
        case 0xd0:  fluid_synth_channel_pressure (synth, channel, data1); break;
        default:    break;  // polyphonic aftertouch
    }
}

void SoundfontSynth::controllerChange (Instance& instance, int channel, int controller, int value) noexcept
{
    auto* synth = instance.synth;
    auto& retuner = *instance.retuner;

    // Tuning program and bank selection would make FluidSynth create tunings on this thread.
    if (retuner.handleController (channel, controller, value))
        return;

    fluid_synth_cc (synth, channel, controller, value);

    // FluidSynth applies a registered parameter when its data entry MSB (controller 6) arrives,
    // with the LSB (controller 38) it holds at that moment, and only stores an LSB that comes
    // later. Senders give the MSB first and then the LSB (as the fine tuning of a channel does),
    // so an LSB applies the parameter again with both halves.
    constexpr int dataEntryMsb = 6, dataEntryLsb = 38;

    if (controller == dataEntryLsb && ! retuner.isTuningParameterSelected (channel))
    {
        int msb = 0;

        if (fluid_synth_get_cc (synth, channel, dataEntryMsb, &msb) == FLUID_OK)
            fluid_synth_cc (synth, channel, dataEntryMsb, msb);
    }
}

void SoundfontSynth::handleSystemExclusive (Instance& instance, const juce::uint8* message, int numBytes) noexcept
{
    // The body between 0xf0 and the closing 0xf7.
    auto* d = message + 1;
    auto length = numBytes - 2;

    if (length < 0)
        return;

    auto isMasterTuning = [&] (int subId)
    {
        return length == 6 && d[0] == 0x7f && d[2] == 0x04 && d[3] == subId;
    };

    if (isMasterTuning (0x03))
    {
        auto value = ((int) d[5] - 64) * 128 + (int) d[4];
        setGeneratorOnAllChannels (instance, GEN_FINETUNE, (float) value * 0.01220703125f);
        return;
    }

    if (isMasterTuning (0x04))
    {
        setGeneratorOnAllChannels (instance, GEN_COARSETUNE, (float) ((int) d[5] - 64));
        return;
    }

    if (instance.retuner->handleSystemExclusive (d, length))
        return;

    // Tuning messages never get here; FluidSynth acts on the GM, GS and XG resets and the GS drum
    // part setting (none of which allocates) and ignores the rest.
    char response[1] = {};
    int responseLength = 0, handled = 0;
    fluid_synth_sysex (instance.synth, reinterpret_cast<const char*> (d), length, response, &responseLength, &handled, 0);
}

//==============================================================================
void SoundfontSynth::writePendingLogLines()
{
    // Within the log's budget, so that a synthesiser failing on every block cannot flood it.
    FluidSynthLog::writeRepeatedLine ("noteOn/noteOff failed", pendingNoteFailures.exchange (0));

    if (auto refused = pendingRefusedTunings.exchange (0); refused > 0)
        FluidSynthLog::writeRepeatedLine ("SoundfontSynth: no room for more tunings; " + juce::String (refused)
                                            + " tuning changes were ignored", 1);

    FluidSynthLog::writePendingLines();
}

} // namespace daw

//==============================================================================
juce::File getSoundfontDirectory()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
               .getParentDirectory()
               .getChildFile ("Resources")
               .getChildFile ("Soundfonts");
}

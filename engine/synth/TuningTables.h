#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace daw
{

/** The key tunings of a synthesiser's 16 channels, kept in preallocated tables so that MIDI
    Tuning Standard messages and tuning selections change them on the audio thread without
    allocating or locking.

    A tuning is identified by bank and program (0 to 127 each) and gives every key its pitch; it is
    kept here as cents away from equal temperament. Each channel plays through one tuning or none
    (equal temperament). After construction and reset, channel c plays through bank 1, program c,
    all in equal temperament.

    The messages and their effect (the set FluidSynth itself acts on):
    - single note tuning change (sub-id 2, bank 0) and with bank select (sub-id 7): the given keys
      of one tuning, which is made (in equal temperament) when it does not exist yet;
    - scale/octave tuning, 1-byte (sub-id 8, -64 to +63 cents) and 2-byte (sub-id 9, -100 to
      +100 cents) form: bank 0, program 0 becomes that octave pattern for every key, and the
      channels of the message's channel mask switch to it;
    - bulk dump requests (sub-ids 0 and 3) need a reply, which the engine has no way to send, and
      bulk, scale and other dumps are not acted on: all of these change nothing.
    Real-time messages (0x7f) also move the sounding notes of the channels concerned; non-real-time
    ones (0x7e) only the notes started afterwards. Registered parameters 3 (tuning program select)
    and 4 (tuning bank select) select a channel's tuning and move its sounding notes.

    One thread at a time (the one that renders). */
class TuningTables
{
public:
    static constexpr int numChannels = 16;
    static constexpr int channelTuningBank = 1;
    static constexpr int capacity = 48;
    static constexpr int allDevices = 0x7f;

    /** What a message changed: whether it was a tuning message at all (such messages are never
        passed on), and the channels whose sounding notes must follow the change now. */
    struct Change
    {
        bool wasTuningMessage = false;
        juce::uint32 channelsToUpdate = 0;
    };

    explicit TuningTables (int deviceId = 0);

    /** Every channel back to its own tuning, and those 16 tunings back to equal temperament. */
    void reset() noexcept;

    /** Takes a system exclusive body (without 0xf0 and 0xf7). */
    Change handleSystemExclusive (const juce::uint8* body, int length) noexcept;

    /** Registered parameter 3: the channel plays through program `program` of its tuning bank. */
    Change selectProgram (int channel, int program) noexcept;

    /** Registered parameter 4: the bank that later program selections of the channel take. */
    void selectBank (int channel, int bank) noexcept;

    /** Cents between the pitch of key on channel and equal temperament. */
    float getDeviation (int channel, int key) const noexcept;

    /** How many changes found no free table since the last call (a synthesiser would need more
        than `capacity` distinct tunings). */
    int takeNumRefusedChanges() noexcept;

private:
    struct Tuning
    {
        int bank = -1, program = -1;
        std::array<float, 128> deviations {};
    };

    int findTuning (int bank, int program) const noexcept;
    int findOrMakeTuning (int bank, int program) noexcept;
    juce::uint32 channelsPlaying (int tuningIndex) const noexcept;

    Change handleNoteChange (const juce::uint8* d, int length, bool realTime) noexcept;
    Change handleOctaveTuning (const juce::uint8* d, int length, bool realTime) noexcept;

    const int deviceId;
    std::array<Tuning, capacity> tunings;
    int numTunings = 0;
    std::array<int, numChannels> channelTuning {};
    std::array<int, numChannels> selectedBank {};
    int numRefused = 0;
};

} // namespace daw

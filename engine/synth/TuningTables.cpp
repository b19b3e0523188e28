/*
 * Keeps up to 48 key-tuning tables and the tuning each of the 16 channels plays, and changes them
 * from MIDI Tuning Standard system exclusive bodies and from tuning program and bank selections.
 * handleSystemExclusive checks the header and passes the body to handleNoteChange or
 * handleOctaveTuning, which write cents deviations into a table found or made by findOrMakeTuning.
 * Each change reports the channels whose sounding notes must follow it, found through
 * channelsPlaying. Tables are only added, never removed, so an index stays valid until reset,
 * which returns only the first 16 tables to their channels.
 */
#include "TuningTables.h"

namespace daw
{

namespace
{
    // Sub-id 1 of a system exclusive body: the first byte, which selects when a tuning change
    // reaches sounding notes.
    constexpr int nonRealTime = 0x7e;
    constexpr int realTime = 0x7f;
    constexpr int tuningStandard = 0x08;

    // Values of the body's fourth byte, d[3].
    enum SubId
    {
        singleNoteChange = 0x02,
        singleNoteChangeWithBank = 0x07,
        octaveTuningOneByte = 0x08,
        octaveTuningTwoBytes = 0x09
    };

    // One bit per channel, bits 0 to 15.
    constexpr juce::uint32 allChannels = (1u << TuningTables::numChannels) - 1;

    // MIDI data bytes have the top bit clear, so a valid key or value here is at most 127.
    bool isDataByte (juce::uint8 b) noexcept     { return (b & 0x80) == 0; }
}

TuningTables::TuningTables (int id)
    : deviceId (id)
{
    // On a new object numTunings is 0, so reset makes exactly the 16 channel tables.
    reset();
}

void TuningTables::reset() noexcept
{
    // The channels' own tunings keep the first 16 tables; other tunings made by messages stay.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& tuning = tunings[(size_t) channel];
        tuning.bank = TuningTables::channelTuningBank;
        tuning.program = channel;
        tuning.deviations.fill (0.0f);
        channelTuning[(size_t) channel] = channel;
        selectedBank[(size_t) channel] = 0;
    }

    // jmax keeps tables beyond the first 16 that messages made, while a new object goes from 0 to
    // 16.
    numTunings = juce::jmax (numTunings, numChannels);
}

float TuningTables::getDeviation (int channel, int key) const noexcept
{
    if (channel < 0 || channel >= numChannels || key < 0 || key > 127)
        return 0.0f;

    auto index = channelTuning[(size_t) channel];
    // A negative index means selectProgram found no free table, and the channel then plays equal
    // temperament.
    return index < 0 ? 0.0f : tunings[(size_t) index].deviations[(size_t) key];
}

int TuningTables::takeNumRefusedChanges() noexcept
{
    // Reading also clears the count, so each refusal is reported once.
    auto n = numRefused;
    numRefused = 0;
    return n;
}

int TuningTables::findTuning (int bank, int program) const noexcept
{
    // A linear search over at most 48 tables, with no allocation.
    for (int i = 0; i < numTunings; ++i)
        if (tunings[(size_t) i].bank == bank && tunings[(size_t) i].program == program)
            return i;

    return -1;
}

int TuningTables::findOrMakeTuning (int bank, int program) noexcept
{
    if (auto index = findTuning (bank, program); index >= 0)
        return index;

    // When all 48 tables are in use the change is counted as refused rather than overwriting a
    // table that channels may still play.
    if (numTunings >= capacity)
    {
        ++numRefused;
        return -1;
    }

    auto& tuning = tunings[(size_t) numTunings];
    tuning.bank = bank;
    tuning.program = program;
    tuning.deviations.fill (0.0f);
    // The new table starts in equal temperament, and numTunings grows only here and in reset.
    return numTunings++;
}

juce::uint32 TuningTables::channelsPlaying (int tuningIndex) const noexcept
{
    juce::uint32 channels = 0;

    // Several channels may share one table, for example after an octave tuning whose mask names
    // them.
    for (int channel = 0; channel < numChannels; ++channel)
        if (channelTuning[(size_t) channel] == tuningIndex)
            channels |= 1u << channel;

    return channels;
}

//==============================================================================
TuningTables::Change TuningTables::handleSystemExclusive (const juce::uint8* d, int length) noexcept
{
    // A device id of allDevices on either side matches any device, and bodies shorter than four
    // bytes or of another sub-id 1 are ignored and passed on.
    if (d == nullptr || length < 4
         || (d[0] != nonRealTime && d[0] != realTime)
         || (d[1] != deviceId && d[1] != allDevices && deviceId != allDevices)
         || d[2] != tuningStandard)
        return {};

    const bool isRealTime = d[0] == realTime;
    Change change;

    switch (d[3])
    {
        case singleNoteChange:
        // Both forms share one parser; the bank is read only when d[3] is 7.
        case singleNoteChangeWithBank:      change = handleNoteChange (d, length, isRealTime); break;
        case octaveTuningOneByte:
        case octaveTuningTwoBytes:          change = handleOctaveTuning (d, length, isRealTime); break;
        default:                            break;  // dump requests and dumps: nothing to do
    }

    // Any well-formed tuning header is reported as a tuning message, even when its content was
    // void, so it is never passed on.
    change.wasTuningMessage = true;
    return change;
}

TuningTables::Change TuningTables::handleNoteChange (const juce::uint8* d, int length, bool isRealTime) noexcept
{
    const bool withBank = d[3] == singleNoteChangeWithBank;
    // Without a bank the header is 4 fixed bytes, program and key count; with a bank one byte more
    // comes first.
    const int headerLength = withBank ? 7 : 6;

    // At least one four-byte key entry is needed, so a count of 0 is void.
    if (length < headerLength + 4)
        return {};

    for (int i = 4; i < headerLength; ++i)
        if (! isDataByte (d[i]))
            return {};

    const int numKeys = d[headerLength - 1];

    // The length must match the key count exactly; one byte too many or too few voids the message.
    if (length != headerLength + 4 * numKeys)
        return {};

    // A byte out of range anywhere makes the whole message void.
    for (int i = headerLength; i < length; ++i)
        if (! isDataByte (d[i]))
            return {};

    const int bank = withBank ? d[4] : 0;
    const int program = d[headerLength - 2];
    // The table is found or made only for the first key that really changes, so a message of only
    // no-change entries makes no table.
    int index = -1;

    for (int i = 0; i < numKeys; ++i)
    {
        auto* entry = d + headerLength + 4 * i;
        const int key = entry[0], semitone = entry[1];
        // The fraction is 14 bits in units of 1/16384 semitone.
        const int fraction = (entry[2] << 7) | entry[3];

        // 7f 7f 7f leaves the key as it is.
        if (semitone == 0x7f && fraction == 0x3fff)
            continue;

        if (index < 0 && (index = findOrMakeTuning (bank, program)) < 0)
            return {};

        // Example: key 60 set to semitone 60, fraction 8192 gives 6000 + 50 - 6000 = 50 cents
        // above equal temperament.
        tunings[(size_t) index].deviations[(size_t) key]
            = (float) (semitone * 100.0 + fraction * 100.0 / 16384.0 - key * 100.0);
    }

    // A non-real-time change is kept but moves no sounding notes, so no channels are reported.
    if (index < 0 || ! isRealTime)
        return {};

    return { true, channelsPlaying (index) };
}

TuningTables::Change TuningTables::handleOctaveTuning (const juce::uint8* d, int length, bool isRealTime) noexcept
{
    const bool twoBytes = d[3] == octaveTuningTwoBytes;

    // Four header bytes, three mask bytes and 12 notes of one or two bytes give 19 or 31.
    if (length != (twoBytes ? 31 : 19))
        return {};

    for (int i = 4; i < length; ++i)
        if (! isDataByte (d[i]))
            return {};

    std::array<float, 12> octave {};

    for (int note = 0; note < 12; ++note)
    {
        // Example: two-byte value 8192 gives 0 cents and 16383 gives just under +100; one-byte
        // value 64 gives 0 and 0 gives -64.
        if (twoBytes)
            octave[(size_t) note] = (float) ((((int) d[7 + 2 * note] << 7 | (int) d[8 + 2 * note]) - 8192) * (200.0 / 16384.0));
        else
            octave[(size_t) note] = (float) ((int) d[7 + note] - 64);
    }

    // Bank 0, program 0 is replaced as a whole; the channels that play it and those of the mask
    // play the new pattern.
    auto index = findOrMakeTuning (0, 0);

    if (index < 0)
        return {};

    // Every key takes the deviation of its pitch class, so key 61 uses octave[1].
    for (int key = 0; key < 128; ++key)
        tunings[(size_t) index].deviations[(size_t) key] = octave[(size_t) (key % 12)];

    // d[6] holds channels 0 to 6, d[5] channels 7 to 13 and the low two bits of d[4] channels 14
    // and 15; for example d[6] = 3 with the others 0 selects channels 0 and 1.
    const auto mask = (juce::uint32) (((d[4] & 0x03) << 14) | (d[5] << 7) | d[6]) & allChannels;
    // Computed before the switch, so channels that already played bank 0, program 0 are reported
    // as well as those the mask moves.
    auto affected = channelsPlaying (index) | mask;

    for (int channel = 0; channel < numChannels; ++channel)
        if ((mask & (1u << channel)) != 0)
            channelTuning[(size_t) channel] = index;

    // For a non-real-time message the tables still change, but no sounding notes are moved.
    return { true, isRealTime ? affected : 0u };
}

//==============================================================================
TuningTables::Change TuningTables::selectProgram (int channel, int program) noexcept
{
    if (channel < 0 || channel >= numChannels || program < 0 || program > 127)
        return {};

    // A channel whose bank was never selected since reset takes bank 0.
    auto index = findOrMakeTuning (selectedBank[(size_t) channel], program);

    // Without a free table the channel plays what a new tuning would: equal temperament.
    channelTuning[(size_t) channel] = index;
    // The channel is always reported, since its table changed even when it fell back to none.
    return { true, 1u << channel };
}

void TuningTables::selectBank (int channel, int bank) noexcept
{
    // Out-of-range values leave the bank as it was.
    if (channel >= 0 && channel < numChannels && bank >= 0 && bank <= 127)
        selectedBank[(size_t) channel] = bank;
}

} // namespace daw

/*
 * Checks that the soundfont synthesiser responds to each MIDI Tuning Standard message form, and to
 * tuning selection through registered parameters, with the pitch FluidSynth gives when it handles
 * the same bytes itself. Each FormCase carries raw messages built by the helpers below, a channel,
 * a key and the expected cents. renderCase schedules them through the fixture's render, while
 * renderWithFluidSynthAlone feeds them straight to FluidSynth, and both outputs are measured in
 * the second of two note lengths. For whileSounding cases the messages arrive at the boundary
 * between the halves, so the first half holds the pitch before them. Further tests cover
 * allocation-free handling, when counting is built in, and reset.
 */
#include "SynthTestFixture.h"

#if TEMBREL_COUNT_ALLOCATIONS
 #include "support/AllocationCounter.h"
#endif

#include <cmath>

namespace tembrel::test
{

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // Channel is 1-based, so channel 1 gives status 0xb0 and channel 16 gives 0xbf. No value is
    // range-checked; each is just cast to a byte.
    Bytes controller (int channel, int number, int value)
    {
        return { (juce::uint8) (0xb0 | (channel - 1)), (juce::uint8) number, (juce::uint8) value };
    }

    /** Selects tuning bank and program of a channel with registered parameters 4 and 3. */
    std::vector<Bytes> selectTuning (int channel, int bank, int program)
    {
        // Controller 101 is sent once and both parameters reuse it. Each data entry (controller 6)
        // follows the controller 100 that picks the parameter it sets, so bank is entered while 4
        // is selected and program while 3 is selected; reordering would send the values to the
        // wrong parameter.
        return { controller (channel, 101, 0), controller (channel, 100, 4), controller (channel, 6, bank),
                 controller (channel, 100, 3), controller (channel, 6, program) };
    }

    // Without a bank the message holds program, a key count of 1, then key, target semitone and a
    // 14-bit fraction as msb and lsb. Example: key 60, semitone 60, msb 0x20, lsb 0 puts key 60 at
    // 60 + 4096/16384 semitones, 25 cents up. device defaults to 0x7f; the cases also pass 0x00
    // and 0x05.
    Bytes noteChange (bool realTime, int program, int key, int semitone, int msb, int lsb, int device = 0x7f)
    {
        return { 0xf0, (juce::uint8) (realTime ? 0x7f : 0x7e), (juce::uint8) device, 0x08, 0x02, (juce::uint8) program, 0x01,
                 (juce::uint8) key, (juce::uint8) semitone, (juce::uint8) msb, (juce::uint8) lsb, 0xf7 };
    }

    // Same as noteChange, but with the bank byte ahead of program and device fixed at 0x7f;
    // key60UpAQuarterOnProgram0 in the fixture has this layout.
    Bytes noteChangeWithBank (bool realTime, int bank, int program, int key, int semitone, int msb, int lsb)
    {
        return { 0xf0, (juce::uint8) (realTime ? 0x7f : 0x7e), 0x7f, 0x08, 0x07, (juce::uint8) bank, (juce::uint8) program, 0x01,
                 (juce::uint8) key, (juce::uint8) semitone, (juce::uint8) msb, (juce::uint8) lsb, 0xf7 };
    }

    /** Scale/octave tuning, 1-byte form: C gets `c` cents (-64..63), the other notes their index. */
    Bytes octaveOneByte (bool realTime, juce::uint32 channelMask, int c)
    {
        // The 16-channel mask is split as bits 14-15, 7-13 and 0-6, so channel 16 (0x8000) gives
        // 0x02 0x00 0x00 and channel 1 (0x0001) gives 0x00 0x00 0x01.
        Bytes m { 0xf0, (juce::uint8) (realTime ? 0x7f : 0x7e), 0x7f, 0x08, 0x08,
                  (juce::uint8) ((channelMask >> 14) & 0x03), (juce::uint8) ((channelMask >> 7) & 0x7f), (juce::uint8) (channelMask & 0x7f) };

        // Each byte is 64 plus the offset in cents: c = 30 gives 94 and c = -40 gives 24, while D
        // (index 2) gets 66.
        for (int note = 0; note < 12; ++note)
            m.push_back ((juce::uint8) (64 + (note == 0 ? c : note)));

        m.push_back (0xf7);
        return m;
    }

    /** The 2-byte form: C gets `value` (0..16383, 8192 is no change, steps of 100/8192 cents). */
    Bytes octaveTwoBytes (bool realTime, juce::uint32 channelMask, int value)
    {
        Bytes m { 0xf0, (juce::uint8) (realTime ? 0x7f : 0x7e), 0x7f, 0x08, 0x09,
                  (juce::uint8) ((channelMask >> 14) & 0x03), (juce::uint8) ((channelMask >> 7) & 0x7f), (juce::uint8) (channelMask & 0x7f) };

        for (int note = 0; note < 12; ++note)
        {
            // Each value goes out high 7 bits first. 8192 + 4096 = 12288 gives 0x60 0x00, and the
            // 4096 steps above 8192, at 100/8192 cents each, make the 50 cents the case expects.
            auto v = note == 0 ? value : 8192;
            m.push_back ((juce::uint8) (v >> 7));
            m.push_back ((juce::uint8) (v & 0x7f));
        }

        m.push_back (0xf7);
        return m;
    }

    /** A bulk tuning dump (sub-id 1) or bank dump (sub-id 4) putting every key a quarter up. */
    Bytes bulkDump (bool withBank)
    {
        // The bank form adds bank 1 before program 0. Both forms then carry a 16-byte name of 'T',
        // one triple per key of (key, 0x20, 0x00) and a checksum byte of 0. The cases expect these
        // dumps to leave channel 1's note at 0 cents.
        Bytes m { 0xf0, 0x7e, 0x7f, 0x08, (juce::uint8) (withBank ? 0x04 : 0x01) };

        if (withBank)
            m.push_back (0x01);

        m.push_back (0x00);

        for (int i = 0; i < 16; ++i)
            m.push_back ('T');

        for (int key = 0; key < 128; ++key)
            for (auto b : { key, 0x20, 0x00 })
                m.push_back ((juce::uint8) b);

        m.push_back (0x00);
        m.push_back (0xf7);
        return m;
    }

    /** A scale/octave tuning dump (sub-id 5 or 6), bank 1, program 0. */
    Bytes scaleDump (bool twoBytes)
    {
        // After the 16-byte name come twelve bytes for the 1-byte form or twenty-four for the
        // 2-byte form, each 0x50. The cases expect channel 1 to stay unchanged.
        Bytes m { 0xf0, 0x7e, 0x7f, 0x08, (juce::uint8) (twoBytes ? 0x06 : 0x05), 0x01, 0x00 };

        for (int i = 0; i < 16; ++i)
            m.push_back ('S');

        for (int i = 0; i < (twoBytes ? 24 : 12); ++i)
            m.push_back (0x50);

        m.push_back (0x00);
        m.push_back (0xf7);
        return m;
    }

    // Keeps the order of the groups, which the cases rely on: a selection placed before a change
    // and one placed after it are different cases.
    std::vector<Bytes> join (std::vector<std::vector<Bytes>> parts)
    {
        std::vector<Bytes> all;

        for (auto& p : parts)
            all.insert (all.end(), p.begin(), p.end());

        return all;
    }

    /** A case: messages sent before (or, for sounding-note cases, after) a note on of `key` on
        `channel`, and the pitch the note must have in cents from equal temperament. */
    struct FormCase
    {
        const char* name;
        std::vector<Bytes> messages;
        int channel;
        int key;
        double expectedCents;
        // When set, the messages are stamped at noteLength, so the note has already sounded for
        // one note length when they arrive.
        bool whileSounding = false;
    };

    // Lets googletest show a case by its name in failure output.
    std::ostream& operator<< (std::ostream& s, const FormCase& c)     { return s << c.name; }

    // msb 0x20 and lsb 0 form the 14-bit fraction 0x20 * 128 = 4096 of 16384 steps per semitone,
    // and 4096 * 100 / 16384 = 25.
    const double quarter = 0x20 * 128 * 100.0 / 16384.0;     // 25 cents

    std::vector<FormCase> formCases()
    {
        // Channel n starts on its own tuning, bank 1 program n - 1. A bank 1 change to program 3
        // therefore reaches channel 4 with no selection (key 60 to semitone 61 is +100 cents),
        // while bank 0 and other banks need selectTuning first. Key 62 to semitone 61 with msb
        // 0x40 is 61.5, hence -50. Keys 48 and 72 are C, so they get the octave form's C offset.
        return {
            { "note change, bank 0, selected by parameters", join ({ { noteChange (false, 5, 60, 60, 0x20, 0) }, selectTuning (2, 0, 5) }), 2, 60, quarter },
            { "note change, bank 0, not selected", { noteChange (false, 5, 60, 60, 0x20, 0) }, 2, 60, 0.0 },
            { "note change for device 0", { noteChange (false, 5, 60, 60, 0x20, 0, 0x00) }, 2, 60, 0.0 },
            { "note change for device 0, selected", join ({ { noteChange (false, 5, 60, 60, 0x20, 0, 0x00) }, selectTuning (2, 0, 5) }), 2, 60, quarter },
            { "note change for another device", join ({ { noteChange (false, 5, 60, 60, 0x20, 0, 0x05) }, selectTuning (2, 0, 5) }), 2, 60, 0.0 },
            { "note change with bank, channel tuning, real time", { noteChangeWithBank (true, 1, 3, 60, 61, 0, 0) }, 4, 60, 100.0 },
            { "note change with bank, other bank, selected", join ({ { noteChangeWithBank (false, 9, 9, 62, 61, 0x40, 0) }, selectTuning (7, 9, 9) }), 7, 62, -50.0 },
            { "tuning selected before it exists, then changed", join ({ selectTuning (3, 4, 4), { noteChangeWithBank (false, 4, 4, 60, 60, 0x20, 0) } }), 3, 60, quarter },
            { "octave 1-byte, channel in the mask", { octaveOneByte (false, 0x0001, 30) }, 1, 60, 30.0 },
            { "octave 1-byte, channel not in the mask", { octaveOneByte (false, 0x0001, 30) }, 2, 60, 0.0 },
            { "octave 1-byte, channel 16 in the mask", { octaveOneByte (false, 0x8000, -40) }, 16, 72, -40.0 },
            { "octave 2-byte, half a semitone", { octaveTwoBytes (false, 0x0002, 8192 + 4096) }, 2, 48, 50.0 },
            { "octave 2-byte, other note of the octave", { octaveTwoBytes (false, 0x0002, 8192 + 4096) }, 2, 50, 0.0 },
            { "octave tuning selected later by parameters", join ({ { octaveOneByte (false, 0, 20) }, selectTuning (5, 0, 0) }), 5, 60, 20.0 },
            { "bulk dump", { bulkDump (false) }, 1, 60, 0.0 },
            { "bank bulk dump", { bulkDump (true) }, 1, 60, 0.0 },
            { "scale dump 1-byte", { scaleDump (false) }, 1, 60, 0.0 },
            { "scale dump 2-byte", { scaleDump (true) }, 1, 60, 0.0 },
            { "dump request", { { 0xf0, 0x7e, 0x7f, 0x08, 0x00, 0x00, 0xf7 } }, 1, 60, 0.0 },
            { "bank dump request", { { 0xf0, 0x7e, 0x7f, 0x08, 0x03, 0x01, 0x00, 0xf7 } }, 1, 60, 0.0 },
            { "note change with a key count that does not match", { { 0xf0, 0x7e, 0x7f, 0x08, 0x07, 0x01, 0x00, 0x02, 0x3c, 0x3c, 0x20, 0x00, 0xf7 } }, 1, 60, 0.0 },
            { "non-registered parameter does not select a tuning",
              join ({ { noteChangeWithBank (false, 1, 8, 60, 60, 0x20, 0) },
                      { controller (1, 101, 0), controller (1, 100, 3), controller (1, 99, 1), controller (1, 98, 3), controller (1, 6, 8) } }), 1, 60, 0.0 },
            { "real-time note change moves the sounding note", { noteChangeWithBank (true, 1, 0, 60, 60, 0x20, 0) }, 1, 60, quarter, true },
            { "non-real-time note change leaves the sounding note", { noteChangeWithBank (false, 1, 0, 60, 60, 0x20, 0) }, 1, 60, 0.0, true },
            { "real-time octave tuning moves the sounding note", { octaveOneByte (true, 0x0001, 30) }, 1, 60, 30.0, true },
            { "non-real-time octave tuning leaves the sounding note", { octaveOneByte (false, 0x0001, 30) }, 1, 60, 0.0, true },
            { "tuning selection moves the sounding note",
              join ({ { noteChangeWithBank (false, 2, 2, 60, 59, 0, 0) }, selectTuning (1, 2, 2) }), 1, 60, -100.0, true },
        };
    }

    // Namespace-scope copies of the fixture constants, for renderWithFluidSynthAlone, which is not
    // a fixture member.
    constexpr double rate = SynthTest::sampleRate;
    constexpr int noteLength = SynthTest::length;

    /** FluidSynth on its own, set up as the synthesiser sets it up, with every message handed to
        FluidSynth's own handlers. */
    juce::AudioBuffer<float> renderWithFluidSynthAlone (const juce::File& soundFont, const FormCase& c)
    {
        // Reverb and chorus are switched off so the measured signal is the dry note.
        auto* settings = new_fluid_settings();
        fluid_settings_setint (settings, "synth.reverb.active", 0);
        fluid_settings_setint (settings, "synth.chorus.active", 0);
        auto* fs = new_fluid_synth (settings);
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        fluid_synth_set_sample_rate (fs, (float) rate);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        fluid_synth_sfload (fs, soundFont.getFullPathName().toRawUTF8(), 1);

        // Channel ch (0-based) gets its own tuning at bank 1, program ch, with no pitch table, and
        // is switched to it. The final 0 leaves sounding notes alone.
        for (int ch = 0; ch < 16; ++ch)
        {
            fluid_synth_activate_key_tuning (fs, 1, ch, "tuning", nullptr, 0);
            fluid_synth_activate_tuning (fs, ch, 1, ch, 0);
        }

        auto send = [&]
        {
            for (auto& m : c.messages)
            {
                // FluidSynth takes the sysex without its 0xf0 and 0xf7 framing, hence data + 1 and
                // size - 2. A responseLength of 0 leaves no room for a reply, so dump requests
                // produce none, and the final 0 makes the call act rather than dry-run.
                if (m[0] == 0xf0)
                {
                    char response[1] = {};
                    int responseLength = 0, handled = 0;
                    fluid_synth_sysex (fs, reinterpret_cast<const char*> (m.data() + 1), (int) m.size() - 2,
                                       response, &responseLength, &handled, 0);
                }
                else
                {
                    // The channel comes from the low nibble of the status byte, 0-based as
                    // FluidSynth expects.
                    fluid_synth_cc (fs, m[0] & 0x0f, m[1], m[2]);
                }
            }
        };

        // Two note lengths: for whileSounding cases the messages go in between the two writes, so
        // the first half is rendered before them and the second half after. Each write fills one
        // channel per pointer with stride 1, the second write at offset noteLength.
        juce::AudioBuffer<float> out (2, 2 * noteLength);
        out.clear();

        if (! c.whileSounding)
            send();

        fluid_synth_noteon (fs, c.channel - 1, c.key, 127);
        fluid_synth_write_float (fs, noteLength, out.getWritePointer (0), 0, 1, out.getWritePointer (1), 0, 1);

        if (c.whileSounding)
            send();

        fluid_synth_write_float (fs, noteLength, out.getWritePointer (0), noteLength, 1, out.getWritePointer (1), noteLength, 1);

        // The synth is deleted before the settings it was made from.
        delete_fluid_synth (fs);
        delete_fluid_settings (settings);
        return out;
    }
}

class TuningFormTest : public SynthTest, public ::testing::WithParamInterface<FormCase>
{
public:
    juce::AudioBuffer<float> renderCase (daw::SoundfontSynth& s, const FormCase& c)
    {
        std::vector<TimedMidi> midi;
        // Messages go at 0 or, for whileSounding, at noteLength, and are listed ahead of the note
        // on, which is always at 0.
        auto messagePosition = c.whileSounding ? (double) noteLength : 0.0;

        for (auto& m : c.messages)
            midi.push_back ({ messagePosition, m });

        midi.push_back (noteOn (0, c.channel, c.key));
        // 2 * noteLength = 65536 samples, the same span the reference renders.
        return render (s, 2 * noteLength, midi);
    }

    double centsAt (const juce::AudioBuffer<float>& out, int key, int start)
    {
        // Skips measureStart samples of attack: with start = noteLength the window runs from 36864
        // to 61440, inside the 65536-sample render.
        return centsBetween (equalTempered (key), pitchOf (out, start + measureStart, measureLength));
    }
};

TEST_P (TuningFormTest, SoundsAsFluidSynthMakesIt)
{
    auto& c = GetParam();
    // The synth's result and FluidSynth's own must both hit the expected cents, so the expected
    // values are themselves checked against FluidSynth's handlers.
    auto out = renderCase (*synth, c);
    auto reference = renderWithFluidSynthAlone (soundFont, c);

    EXPECT_NEAR (centsAt (out, c.key, noteLength), c.expectedCents, centsTolerance);
    EXPECT_NEAR (centsAt (reference, c.key, noteLength), c.expectedCents, centsTolerance) << "FluidSynth alone";

    // In whileSounding cases the first half, before the messages, must still be in equal
    // temperament.
    if (c.whileSounding)
        EXPECT_NEAR (centsAt (out, c.key, 0), 0.0, centsTolerance) << "before the message";
}

// One instance per entry of formCases, each printed by name through operator<<.
INSTANTIATE_TEST_SUITE_P (EveryForm, TuningFormTest, ::testing::ValuesIn (formCases()));

#if TEMBREL_COUNT_ALLOCATIONS
// Everything goes in the first block: note ons on channels 1, 2 and 16, every case's messages at
// sample 10, sixty real-time changes to bank 3 programs 0 to 59 at sample 20, and more notes at
// sample 30. Three empty blocks follow, and all four reuse the same 512 samples of out.
TEST_F (SynthTest, EveryTuningMessageFormAndSelectionIsHandledWithoutAllocating)
{
    juce::AudioBuffer<float> out (2, hostBlockSize);
    std::vector<TimedMidi> midi { noteOn (0, 1, 60), noteOn (0, 2, 48), noteOn (0, 16, 72) };

    for (auto& c : formCases())
        for (auto& m : c.messages)
            midi.push_back ({ 10.0, m });

    // A burst of changes to tunings nobody plays, beyond what the tables hold.
    for (int program = 0; program < 60; ++program)
        midi.push_back ({ 20.0, noteChangeWithBank (true, 3, program, 60, 60, 0x10, 0) });

    midi.push_back (noteOn (30, 1, 62));
    midi.push_back (noteOn (30, 5, 60));

    const std::vector<TimedMidi> none;
    // Starts at -1 so that a count never read fails the check. It is read before the counter
    // leaves scope.
    int allocations = -1;
    {
        ScopedAllocationCounter counter;

        for (int block = 0; block < 4; ++block)
            renderBlock (*synth, out, 0, hostBlockSize, block == 0 ? midi : none);

        allocations = counter.getNumAllocations();
    }

    EXPECT_EQ (allocations, 0);

    LogCapture log;
    // The log line is only written here, outside the counted blocks, and exactly one "no room"
    // line is expected for the whole burst.
    synth->writePendingLogLines();
    EXPECT_EQ (log.startingWith ("SoundfontSynth: no room for more tunings; ").size(), 1);
}
#endif

TEST_F (SynthTest, ResetPutsEveryChannelBackOnItsOwnTuningInEqualTemperament)
{
    std::vector<TimedMidi> before;

    // Channel 1 gets +30 cents on C from the octave form, and key 60 gets +25 in bank 1 program 0.
    for (auto& m : join ({ { octaveOneByte (false, 0x0001, 30), noteChangeWithBank (false, 1, 0, 60, 60, 0x20, 0) } }))
        before.push_back ({ 0.0, m });

    // Renders one block so the messages are applied before reset.
    render (*synth, 512, before);
    synth->reset();

    EXPECT_NEAR (centsOfNote (*synth, 1, 60), 0.0, centsTolerance);

    // The channel's own tuning takes single-note changes again.
    synth->reset();
    // The fixture message sets msb 0x1f and lsb 0x7f, a fraction of 4095/16384, about 24.99 cents,
    // within tolerance of 25.
    EXPECT_NEAR (centsOfNote (*synth, 1, 60, { sysex (0, key60UpAQuarterOnProgram0) }), 25.0, centsTolerance);
}

} // namespace tembrel::test

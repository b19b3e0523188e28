/*
 * Tests deviceListsDiffer on MIDI and audio device lists through tables of named cases, each
 * compared with one kept list. The cases show that entries are compared position by position,
 * field by field and exactly. Order, length, letter case, a trailing blank, the identifier, the
 * enabled flag and either integer all count as differences. Only an identical list reports none.
 */
#include "ArrayOf.h"

#include <engine/devices/DeviceListComparison.h>

#include <gtest/gtest.h>

namespace
{
    using MidiList = juce::Array<MidiDeviceEntry>;
    using AudioList = juce::Array<AudioDeviceEntry>;

    // arrayOf names the element type, so nested brace lists can become entries.
    MidiList midi (std::initializer_list<MidiDeviceEntry> entries)     { return arrayOf (entries); }
    AudioList audio (std::initializer_list<AudioDeviceEntry> entries)  { return arrayOf (entries); }

    // The fields are name, identifier and enabled flag, as the cases changing each one show.
    const MidiDeviceEntry keys { "Keys", "hw:1", true };
    const MidiDeviceEntry pads { "Pads", "hw:2", false };

    struct MidiCase
    {
        const char* name;
        MidiList fresh;
        bool differs;
    };

    // Lets gtest print a failing case by its name instead of dumping its bytes.
    void PrintTo (const MidiCase& c, std::ostream* out)   { *out << c.name; }

    // The one list every MIDI case is compared against.
    const MidiList keptMidi = midi ({ keys, pads });

    // Each case changes one thing from the kept list, and its name becomes part of the test's
    // name.
    const MidiCase midiCases[] = {
        { "same",            midi ({ keys, pads }),                                            false },
        { "swapped",         midi ({ pads, keys }),                                            true },
        { "oneMore",         midi ({ keys, pads, { "Drums", "hw:3", false } }),                true },
        { "oneLess",         midi ({ keys }),                                                  true },
        { "empty",           midi ({}),                                                        true },
        { "renamed",         midi ({ { "Keys 2", "hw:1", true }, pads }),                      true },
        { "nameCaseChanged", midi ({ { "keys", "hw:1", true }, pads }),                        true },
        { "newIdentifier",   midi ({ { "Keys", "hw:9", true }, pads }),                        true },
        { "disabled",        midi ({ { "Keys", "hw:1", false }, pads }),                       true },
        { "enabled",         midi ({ keys, { "Pads", "hw:2", true } }),                        true },
    };

    class MidiDeviceListsDiffer : public testing::TestWithParam<MidiCase> {};

    TEST_P (MidiDeviceListsDiffer, ComparesByIndexAndEveryField)
    {
        EXPECT_EQ (deviceListsDiffer (GetParam().fresh, keptMidi), GetParam().differs);
    }

    // Each generated test is named after its case, for example
    // Table/MidiDeviceListsDiffer.ComparesByIndexAndEveryField/swapped.
    INSTANTIATE_TEST_SUITE_P (Table, MidiDeviceListsDiffer, testing::ValuesIn (midiCases),
                              [] (const auto& info) { return std::string (info.param.name); });

    struct AudioCase
    {
        const char* name;
        AudioList fresh;
        bool differs;
    };

    void PrintTo (const AudioCase& c, std::ostream* out)   { *out << c.name; }

    // Two entries with both integers zero. The cases below change one field or the length at a
    // time.
    const AudioList keptAudio = audio ({ { "Speakers", 0, 0 }, { "Phones", 0, 0 } });

    const AudioCase audioCases[] = {
        { "same",            audio ({ { "Speakers", 0, 0 }, { "Phones", 0, 0 } }),                            false },
        { "swapped",         audio ({ { "Phones", 0, 0 }, { "Speakers", 0, 0 } }),                            true },
        { "oneMore",         audio ({ { "Speakers", 0, 0 }, { "Phones", 0, 0 }, { "HDMI", 0, 0 } }),          true },
        { "oneLess",         audio ({ { "Speakers", 0, 0 } }),                                                true },
        { "renamed",         audio ({ { "Speakers", 0, 0 }, { "Headphones", 0, 0 } }),                        true },
        { "trailingBlank",   audio ({ { "Speakers ", 0, 0 }, { "Phones", 0, 0 } }),                           true },
        { "firstInteger",    audio ({ { "Speakers", 1, 0 }, { "Phones", 0, 0 } }),                            true },
        { "secondInteger",   audio ({ { "Speakers", 0, 0 }, { "Phones", 0, 7 } }),                            true },
    };

    class AudioDeviceListsDiffer : public testing::TestWithParam<AudioCase> {};

    TEST_P (AudioDeviceListsDiffer, ComparesByIndexAndEveryField)
    {
        EXPECT_EQ (deviceListsDiffer (GetParam().fresh, keptAudio), GetParam().differs);
    }

    INSTANTIATE_TEST_SUITE_P (Table, AudioDeviceListsDiffer, testing::ValuesIn (audioCases),
                              [] (const auto& info) { return std::string (info.param.name); });

    // Two empty lists have nothing to compare, so neither kind reports a difference.
    TEST (DeviceListsDiffer, TwoEmptyListsAreTheSame)
    {
        EXPECT_FALSE (deviceListsDiffer (MidiList(), MidiList()));
        EXPECT_FALSE (deviceListsDiffer (AudioList(), AudioList()));
    }
}

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace daw
{

/** The last state that channel messages left on each of the 16 MIDI channels: controller values,
    program, pitch bend, channel pressure and the values of registered and non-registered
    parameters. Notes, system messages and the channel mode controllers (120 to 127) leave no
    state here.

    The synthesiser keeps the settings that reach it this way, so that they hold whenever it
    starts from its defaults again, whether or not a graph was playing it when they were sent.
    Message thread only. */
class ChannelStateMirror
{
public:
    ChannelStateMirror();

    /** Takes in one MIDI message; anything that is not a channel message leaving state behind is
        ignored. */
    void remember (const juce::MidiMessage&);

    /** Messages that put a synthesiser at its defaults into the remembered state, channel by
        channel: controllers in ascending order (so bank select comes before the program and the
        coarse half of a value before its fine half), the program, pitch bend, pressure, then each
        parameter (its selection, its coarse and fine data entry) in the order they were first set,
        and last the selection that was current. */
    std::vector<juce::MidiMessage> getMessages() const;

private:
    static constexpr int unset = -1;

    enum class ParameterKind { none, registered, nonRegistered };

    struct Parameter
    {
        ParameterKind kind = ParameterKind::none;
        int number = 0;              // msb * 128 + lsb
        int coarse = unset, fine = unset;
    };

    struct Channel
    {
        std::array<int, 128> controllers;
        int program = unset, pitchBend = unset, pressure = unset;

        // Selection as the controllers 99/98 and 101/100 left it; kind says which was written last.
        ParameterKind selectedKind = ParameterKind::none;
        int registeredMsb = 127, registeredLsb = 127, nonRegisteredMsb = 127, nonRegisteredLsb = 127;

        std::vector<Parameter> parameters;
    };

    void rememberController (Channel&, int controller, int value);
    Parameter* selectedParameter (Channel&);
    static void addParameterSelection (std::vector<juce::MidiMessage>&, int channel, ParameterKind, int number);

    std::array<Channel, 16> channels;
};

} // namespace daw

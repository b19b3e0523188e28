#include "engine/Tembrel.h"
#include "engine/MessageThreadCall.h"
#include "protocol/RequestValue.h"
#include "engine/layout/TrackProperties.h"
#include "engine/midi/ChannelSettingMessages.h"
#include "engine/settings/TrackSettings.h"
#include "engine/synth/SoundfontSynth.h"
#include "protocol/ErrorCodes.h"

#include "daw/model/Edit.h"
#include "daw/model/EditUtilities.h"

#include <optional>

/*  Tempo and song-track settings. MIDI and backing tracks make no sound of their own, so their
    level, pan, program and tuning travel as MIDI to the synthesiser that plays them; the click
    track and the audio tracks are set through their fader. That MIDI reaches the synthesiser
    only while a graph plays the song; the synthesiser also keeps it, so that it holds from the
    next start of the song (or the next render) when it was sent while the song was inactive. */

namespace
{
    bool isSongAudioTrack (TrackId id)
    {
        return id >= TrackIds::firstAudio && id < TrackIds::firstBacking;
    }

    /** Tracks that are set through their fader rather than through their synthesiser's channel. */
    bool hasOwnFader (TrackId id)
    {
        return id == TrackIds::click || isSongAudioTrack (id);
    }

    /** The synthesiser that plays the track's MIDI: its own, or the first along its output. */
    daw::SoundfontSynth* findSynthPlaying (daw::AudioTrack& track)
    {
        auto* current = &track;

        for (int depth = 0; current != nullptr && depth < daw::TrackOutput::maxRoutingDepth; ++depth)
        {
            if (auto* synth = current->pluginList.findLastOfType<daw::SoundfontSynth>())
                return synth;

            current = current->getOutput().getDestinationTrack();
        }

        return nullptr;
    }

    void inject (daw::AudioTrack& track, const juce::Array<juce::MidiMessage>& messages)
    {
        auto* synth = findSynthPlaying (track);

        for (auto& m : messages)
        {
            track.injectLiveMidiMessage (m, 0);

            if (synth != nullptr)
                synth->keepChannelSetting (m);
        }
    }

    juce::String noPluginText (TrackId id, const char* what)
    {
        return "Track " + juce::String (id) + " has no " + what + " plugin";
    }

    /** Runs apply on the track's last plugin of the type named by the key, when the settings
        hold an object under the key; a missing plugin is logged and refused. */
    template <typename PluginType, typename Apply>
    std::optional<ErrorCode> applyToPlugin (daw::AudioTrack& track, TrackId id, const RequestValue& settings,
                                const char* key, const char* what, Apply&& apply)
    {
        auto value = settings[key];

        if (! value.isObject())
            return {};

        auto* plugin = track.pluginList.findLastOfType<PluginType>();

        if (plugin == nullptr)
        {
            juce::Logger::writeToLog (noPluginText (id, what));
            return ErrorCode::noSuchPlugin;
        }

        apply (*plugin, value);
        return {};
    }
}

bool Tembrel::setSongTempo (const juce::ValueTree& tempoSequence)
{
    callOnMessageThread ([&]
    {
        const juce::ScopedLock sl (songLock);
        songEdit->tempoSequence.setState (tempoSequence, true);
    });

    return true;
}

bool Tembrel::setListenerTempo (double bpm)
{
    callOnMessageThread ([&]
    {
        const juce::ScopedLock sl (listenerLock);

        if (auto* tempo = listenerEdit->tempoSequence.getTempo (0))
            tempo->setBpm (bpm);
    });

    return true;
}

juce::Result Tembrel::updateSongTrack (TrackId id, const RequestValue& settings)
{
    const auto error = callOnMessageThread ([&]() -> std::optional<ErrorCode>
    {
        auto* track = getTrackById (id);

        if (track == nullptr)
        {
            juce::Logger::writeToLog ("updateSongTrack: bad track " + juce::String (id));
            return ErrorCode::badTrack;
        }

        const int channel = getTrackMidiChannel (track);
        const bool audio = isSongAudioTrack (id);

        if (! audio && channel == 0)
            return ErrorCode::noChannelAssigned;

        if (auto volume = settings["volume"]; volume.isNumber())
        {
            const double v = juce::jlimit (0.0, 1.0, volume.getNumber());

            if (hasOwnFader (id))
                setTrackVolume (*track, (float) v);
            else
                inject (*track, makeVolumeMessages (v, channel));
        }

        if (auto pan = settings["pan"]; pan.isNumber())
        {
            const double p = juce::jlimit (-1.0, 1.0, pan.getNumber());

            if (hasOwnFader (id))
                setTrackPan (*track, (float) p);
            else
                inject (*track, makePanMessages (p, channel));
        }

        if (auto program = settings["program"]; program.isInteger() && ! audio)
        {
            const int p = program.getInteger();

            if (p < 0 || p > 127)
                return ErrorCode::badProgram;

            inject (*track, { juce::MidiMessage::programChange (channel, p) });
        }

        if (auto a = settings["a"]; a.isNumber() && ! audio)
        {
            const double hertz = a.getNumber();

            if (hertz < 400.0 || hertz > 500.0)
                return ErrorCode::badA;

            const auto tuning = ChannelTuning::forFrequencyOfA (hertz);
            juce::Logger::writeToLog ("f0 " + juce::String (tuning.noteNumber) + " " + juce::String (tuning.coarse));
            inject (*track, makeChannelTuningMessages (tuning, channel));
        }

        if (auto mode = settings["mode"]; mode.isString())
        {
            const bool drum = equalsString (mode, "drum");

            if (! drum && ! equalsString (mode, "normal"))
                return ErrorCode::badMode;

            if (setDrumTrack (*track, drum))
                routeMidiTracksToSynths();
        }

        if (auto mute = settings["mute"]; mute.isBool())
            track->setMute (mute.isTrue());

        if (auto color = settings["color"]; color.isString())
        {
            const auto colour = juce::Colour::fromString (juce::String (color.toStdString()));
            track->setColour (colour);

            for (auto* clip : track->getClips())
                clip->setColour (colour);
        }

        if (! audio)
            return {};

        if (auto e = applyToPlugin<daw::ReverbPlugin> (*track, id, settings, "reverb", "reverb", setReverbParams); e.has_value())
            return e;

        if (auto e = applyToPlugin<daw::CompressorPlugin> (*track, id, settings, "compressor", "compressor", setCompressorParams); e.has_value())
            return e;

        return applyToPlugin<daw::EqualiserPlugin> (*track, id, settings, "eq", "eq", setEqualiserParams);
    });

    return error.has_value() ? errorResult (*error) : juce::Result::ok();
}

void Tembrel::dumpSongTracks()
{
    callOnMessageThread ([this]
    {
        juce::Logger::writeToLog ("=== SONG TRACKS ===");

        for (auto* track : daw::getAudioTracks (*songEdit))
        {
            juce::Logger::writeToLog (track->getName());
            juce::Logger::writeToLog ("  ch: " + juce::String (getTrackMidiChannel (track)));
        }
    });
}

/*
 * Builds the two edits the engine plays and maps track ids and kinds onto their audio tracks. The
 * listener edit holds three tracks found by kind. The song edit is one list whose groups are found
 * by offset, so every getter here depends on the order in which buildSongEdit lays the tracks out.
 * routeMidiTracksToSynths gives each MIDI or backing track that has no synthesiser of its own a
 * channel on one of the synth tracks, then calls applyMidiChannelsToClips so the clips match.
 */
#include "engine/Tembrel.h"
#include "engine/DataFolder.h"
#include "engine/layout/TrackProperties.h"
#include "engine/synth/SoundfontSynth.h"

#include "daw/daw.h"

// The song edit, top to bottom: the click track, the synthesiser tracks, the audio tracks, the
// backing tracks and then the MIDI tracks. The listener edit: click, audio, MIDI.

namespace
{
    constexpr int numSongMidiTracks = 26;
    constexpr int drumChannel = 10;

    // Maps a kind to its slot among the listener edit's three tracks, in the click, audio, MIDI
    // order above. Any other value gives -1, which getListenerTrack turns into null.
    int listenerTrackIndex (TrackKind kind)
    {
        switch (kind)
        {
            case TrackKind::click: return 0;
            case TrackKind::midi:  return 2;
            case TrackKind::audio: return 1;
        }

        return -1;
    }
}

// The synthesiser goes in at the top of the plugin list; when createSoundfontSynth gives none, the
// track is left as it was.
void Tembrel::insertSynth (daw::AudioTrack& track, EditWrapper& edit, bool drums)
{
    if (auto synth = createSoundfontSynth (edit, 3.0, drums))
        track.pluginList.insertPlugin (synth, 0, selectionManager.get());
}

void Tembrel::createListenerEdit()
{
    const auto dataFolder = getTembrelDataFolder();
    prepareDataFolder (dataFolder);
    const auto editFile = dataFolder.getChildFile ("listener");

    // The old transport is unhooked before its edit is dropped, so it can't call back into this
    // object after the edit goes.
    if (listenerEdit != nullptr)
    {
        listenerEdit->getTransport().removeListener (this);
        listenerEdit->getTransport().removeChangeListener (this);
    }

    listenerEdit.reset();
    listenerEdit = createEditWrapper (*engine, editFile, "listener");
    auto& edit = *listenerEdit;

    edit.setTimecodeFormat (daw::TimecodeType::seconds);

    // Keeps the playback context, and with it the live inputs, while the transport is stopped.
    edit.getTransport().state.setProperty ("endToEnd", true, nullptr);

    // At 60 bpm a beat lasts one second, so beat and second positions coincide in this edit.
    if (auto* tempo = edit.tempoSequence.getTempo (0))
        tempo->setBpm (60.0);

    edit.setWantedActive (true);
    // Three tracks, one for each slot listenerTrackIndex hands out; the lookups below give null
    // for any that are missing.
    edit.ensureNumberOfAudioTracks (3);

    if (auto* click = getListenerTrack (TrackKind::click))
    {
        setDrumTrack (*click, true);
        setTrackMidiChannel (*click, drumChannel);
        click->setName ("Listener Click");
        insertSynth (*click, edit, true);
    }

    if (auto* midi = getListenerTrack (TrackKind::midi))
    {
        midi->setName ("Listener MIDI");
        insertSynth (*midi, edit, false);

        // Live notes from the virtual input are sent to the MIDI track, so they play through its
        // synthesiser.
        if (virtualMidiInput != nullptr)
            if (auto* instance = edit.getCurrentInstanceForInputDevice (virtualMidiInput))
                instance->setTargetTrack (*midi, 0, true, &edit.getUndoManager());
    }

    if (auto* audio = getListenerTrack (TrackKind::audio))
        audio->setName ("Listener Audio");

    resetListenerAudioTrackInputs();

    edit.getTransport().addChangeListener (this);
    edit.getTransport().addListener (this);
}

void Tembrel::buildSongEdit (const juce::File& songFile)
{
    songEdit = createEditWrapper (*engine, songFile, "song");
    auto& edit = *songEdit;

    edit.setTimecodeFormat (daw::TimecodeType::barsBeats);

    edit.getTransport().addListener (this);
    edit.getTransport().addChangeListener (this);

    // The backing and MIDI groups take whatever lies past the audio group, so this count sets how
    // many MIDI tracks exist.
    edit.ensureNumberOfAudioTracks (numSynthTracks + numAudioTracks + 30);

    const auto tracks = daw::getAudioTracks (edit);

    // i walks the edit from the first backing track to its end, and j counts within that run. j 0
    // is the drum backing track, j below numBackingTracks covers the other backing tracks, and the
    // rest are MIDI tracks numbered from 0, so the track right after the last backing track is
    // named MIDI 0.
    for (int i = getFirstBackingTrackIndex(), j = 0; i < tracks.size(); ++i, ++j)
    {
        auto& track = *tracks.getUnchecked (i);
        setApplyVolumeToMidi (track, false);

        if (j == 0)
        {
            setDrumTrack (track, true);
            track.setName ("Backing 0 (drums)");
        }
        else if (j < numBackingTracks)
        {
            track.setName ("Backing " + juce::String (j));
        }
        else
        {
            track.setName ("MIDI " + juce::String (j - numBackingTracks));
        }
    }

    // Runs after the drum flag is set above, so the drum backing track gets channel 10 rather than
    // a melodic channel.
    routeMidiTracksToSynths();

    for (int s = 0; s < numSynthTracks; ++s)
    {
        if (auto* synthTrack = getSongTrack (1 + s))
        {
            // Each synth serves 15 channels (1 to 16 without 10), so synth s plays channel slots
            // 15s to 15s+14; synth 1 is named Synth 15-29.
            synthTrack->setName ("Synth " + juce::String (15 * s) + "-" + juce::String (15 * s + 14));
            insertSynth (*synthTrack, edit, false);
        }
    }

    for (int a = 0; a < numAudioTracks; ++a)
    {
        if (auto* audioTrack = getSongTrack (1 + numSynthTracks + a))
        {
            audioTrack->setName ("Audio " + juce::String (a));

            // Each goes in at the top, so the list reads compressor, equaliser, reverb.
            for (auto* type : { "reverb", "4bandEq", "compressor" })
                if (auto plugin = edit.getPluginCache().createNewPlugin (type, juce::PluginDescription()))
                    audioTrack->pluginList.insertPlugin (plugin, 0, selectionManager.get());
        }
    }

    if (auto* click = getSongTrack (0))
    {
        click->setName ("Song Click");
        insertSynth (*click, edit, true);
        setApplyVolumeToMidi (*click, false);
    }

    edit.setWantedActive (false);
}

//==============================================================================
EditWrapper* Tembrel::getEdit (ContextId context)
{
    switch (context)
    {
        case ContextIds::song:     return songEdit.get();
        case ContextIds::listener: return listenerEdit.get();
        default:                   return nullptr;
    }
}

daw::AudioTrack* Tembrel::getSongTrack (int index) const
{
    if (songEdit == nullptr || index < 0)
        return nullptr;

    // An index past the end gives null, as juce::Array's operator[] does out of range.
    return daw::getAudioTracks (*songEdit)[index];
}

daw::AudioTrack* Tembrel::getTrackInGroup (int first, int count, int index) const
{
    // The index is checked against its group's size, so a getter can't reach into the next group.
    // For example, getAudioTrack(0) gives song track 1 + numSynthTracks, the first track after the
    // click and synth tracks.
    if (index < 0 || index >= count)
        return nullptr;

    return getSongTrack (first + index);
}

daw::AudioTrack* Tembrel::getClickTrack()
{
    return getSongTrack (0);
}

daw::AudioTrack* Tembrel::getSynthTrack (int index)
{
    return getTrackInGroup (1, numSynthTracks, index);
}

daw::AudioTrack* Tembrel::getAudioTrack (int index)
{
    return getTrackInGroup (1 + numSynthTracks, numAudioTracks, index);
}

daw::AudioTrack* Tembrel::getBackingTrack (int index)
{
    return getTrackInGroup (getFirstBackingTrackIndex(), numBackingTracks, index);
}

daw::AudioTrack* Tembrel::getMidiTrack (int index)
{
    // Ids from TrackIds::firstAudio up name audio tracks; coming from getTrackById, ids from
    // TrackIds::firstBacking up have already gone to the backing group.
    if (index >= TrackIds::firstAudio)
        return getAudioTrack (index - TrackIds::firstAudio);

    // Up to the last track of the song edit: the group ends where the edit does.
    if (index < 0)
        return nullptr;

    return getSongTrack (getFirstBackingTrackIndex() + numBackingTracks + index);
}

daw::AudioTrack* Tembrel::getTrackById (TrackId track)
{
    // The click id is tested first so the range checks below never claim it.
    if (track == TrackIds::click)
        return getClickTrack();

    if (track >= TrackIds::firstBacking)
        return getBackingTrack (track - TrackIds::firstBacking);

    if (track >= 0)
        return getMidiTrack (track);

    return nullptr;
}

daw::AudioTrack* Tembrel::getListenerTrack (TrackKind kind)
{
    juce::Logger::writeToLog ("getListenerTrac trackId: " + juce::String ((int) kind));

    const int index = listenerTrackIndex (kind);

    // An unmapped kind or a missing listener edit gives null; so does a slot past the edit's last
    // track.
    if (index < 0 || listenerEdit == nullptr)
        return nullptr;

    auto* track = daw::getAudioTracks (*listenerEdit)[index];

    if (track != nullptr)
        juce::Logger::writeToLog ("getListenerTrac itemID: " + track->itemID.toString()
                                  + " track name: " + track->getName());

    return track;
}

//==============================================================================
void Tembrel::routeMidiTracksToSynths()
{
    if (auto* click = getClickTrack())
        setTrackMidiChannel (*click, drumChannel);

    auto describe = [] (daw::AudioTrack& track, daw::AudioTrack* synthTrack, int synth, int channel)
    {
        juce::Logger::writeToLog ("Set " + track.getName() + " output to "
                                  + (synthTrack != nullptr ? synthTrack->getName() : juce::String ("null"))
                                  + " (synth " + juce::String (synth) + ") channel " + juce::String (channel));
    };

    int synth = 0, channel = 1;
    const auto tracks = songEdit != nullptr ? daw::getAudioTracks (*songEdit) : juce::Array<daw::AudioTrack*>();

    for (int i = getFirstBackingTrackIndex(); i < tracks.size(); ++i)
    {
        auto& track = *tracks.getUnchecked (i);

        // Once every synth's channels are used up, the remaining tracks are left unrouted by this
        // pass.
        if (synth > numSynthTracks - 1)
        {
            juce::Logger::writeToLog ("Too many MIDI tracks, not enough synths!");
            break;
        }

        // Drum tracks all share channel 10 on the current synth and use up no channel, so several
        // of them fit on one synth.
        if (isDrumTrack (&track))
        {
            auto* synthTrack = getSynthTrack (synth);
            setTrackMidiChannel (track, drumChannel);
            track.getOutput().setOutputToTrack (synthTrack);
            describe (track, synthTrack, synth, drumChannel);
        }
        else if (! trackHasSynth (track))
        {
            auto* synthTrack = getSynthTrack (synth);
            track.getOutput().setOutputToTrack (synthTrack);
            describe (track, synthTrack, synth, channel);
            setTrackMidiChannel (track, channel);

            // Channels run 1 to 9 then 11 to 16 on each synth. After 9 comes 11, and after 16 the
            // count returns to 1 on the next synth, so each synth takes 15 tracks.
            ++channel;

            if (channel == drumChannel)
            {
                channel = drumChannel + 1;
            }
            else if (channel > 16)
            {
                channel = 1;
                ++synth;
            }
        }
        // A track with a synthesiser of its own plays its MIDI itself and keeps its channel.
    }

    // The clips are rewritten last so their MIDI carries the channel each track was just given.
    applyMidiChannelsToClips();
}

void Tembrel::applyMidiChannelsToClips()
{
    if (songEdit == nullptr)
        return;

    const auto tracks = daw::getAudioTracks (*songEdit);

    for (int i = getFirstBackingTrackIndex(); i < tracks.size(); ++i)
    {
        auto& track = *tracks.getUnchecked (i);
        // Only MIDI clips pass the cast below, and each takes the track's channel.
        const int channel = getTrackMidiChannel (&track);

        for (auto* clip : track.getClips())
            if (auto* midiClip = dynamic_cast<daw::MidiClip*> (clip))
                midiClip->getSequence().setMidiChannel (daw::MidiChannel ((juce::uint8) channel));
    }
}

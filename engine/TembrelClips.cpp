#include "engine/Tembrel.h"
#include "engine/MessageThreadCall.h"
#include "engine/clips/AudioFileClips.h"
#include "engine/clips/ClipLookup.h"
#include "engine/clips/MidiSequenceClips.h"
#include "engine/layout/TrackProperties.h"
#include "engine/midi/FirstMidiChannel.h"
#include "protocol/ErrorCodes.h"

#include "daw/daw.h"

/*  Clip insertion and clearing. Protocol time 0 is edit time leadInSeconds, so every clip starts
    at protocolToEditSeconds of its position. Each operation checks what it can before it changes anything, so a
    refused request leaves the edit as it was. */

namespace
{
    const juce::Result ok = juce::Result::ok();

    /** A clip state the edit can make a clip of, at an edit time it can hold. */
    bool canInsertClipState (const juce::ValueTree& clipState, double editStart)
    {
        return daw::Clip::isClipState (clipState) && canInsertClipAt (editStart);
    }

    daw::Clip::Ptr insertClipState (daw::AudioTrack& track, const juce::ValueTree& clipState,
                                    const std::string& name, double editStart, double length)
    {
        daw::ClipPosition position { daw::TimeRange::between (editStart, editStart + length), 0.0 };
        return track.insertClipWithState (clipState, juce::String (name), daw::TrackItem::Type::midi,
                                          position, true, false);
    }

    /** The channel a listener MIDI clip plays on: 10 on the click track, otherwise the channel of
        the material's first channel message (0: none). */
    int listenerClipChannel (TrackKind kind, const juce::MidiMessageSequence& sequence)
    {
        return kind == TrackKind::click ? 10 : firstMidiChannel (sequence);
    }

    bool insertListenerSequence (daw::AudioTrack& track, TrackKind kind, juce::MidiMessageSequence& sequence,
                                 const std::string& name, double editStart)
    {
        const int channel = listenerClipChannel (kind, sequence);

        if (channel == 0)
            return false;

        auto clip = insertMidiSequenceClip (track, sequence, name, editStart, false);

        if (clip == nullptr)
            return false;

        clip->getSequence().setMidiChannel (daw::MidiChannel (channel));
        return true;
    }
}

bool Tembrel::clearListenerClips()
{
    callOnMessageThread ([this] { clearAllTrackClips (*listenerEdit); });
    return true;
}

bool Tembrel::clearSongClips (TrackId trackId)
{
    return callOnMessageThread ([this, trackId]
    {
        if (trackId == TrackIds::all)
        {
            clearAllTrackClips (*songEdit);
            return true;
        }

        auto* track = getTrackById (trackId);

        if (track == nullptr)
            return false;

        clearTrackClips (*track);
        return true;
    });
}

bool Tembrel::insertListenerClip (TrackKind kind, const juce::File& audioFile, std::string name, double position)
{
    return callOnMessageThread ([&]
    {
        const juce::ScopedLock sl (listenerLock);
        auto* track = getListenerTrack (kind);

        if (track == nullptr)
            return false;

        auto clip = insertAudioFileClip (*track, audioFile, protocolToEditSeconds (position));

        if (clip == nullptr)
            return false;

        if (! name.empty())
            clip->setName (juce::String (name));

        return true;
    });
}

bool Tembrel::insertListenerClip (TrackKind kind, const juce::MidiFile& midiFile, std::string name, double position)
{
    return callOnMessageThread ([&]
    {
        const juce::ScopedLock sl (listenerLock);
        auto* track = getListenerTrack (kind);

        if (track == nullptr)
            return false;

        const double editStart = protocolToEditSeconds (position);

        // Track 0 of the file (its tempo map in a type 1 file) is never used; every other track
        // becomes one clip. All of them are checked first, so a file that cannot be placed whole
        // leaves the track as it was.
        juce::Array<juce::MidiMessageSequence> sequences;

        for (int i = 1; i < midiFile.getNumTracks(); ++i)
        {
            sequences.add (fileTrackInSeconds (midiFile, i));

            if (listenerClipChannel (kind, sequences.getReference (sequences.size() - 1)) == 0)
                return false;
        }

        if (! sequences.isEmpty() && ! canInsertClipAt (editStart))
            return false;

        clearTrackClips (*track);

        for (auto& sequence : sequences)
            if (! insertListenerSequence (*track, kind, sequence, name, editStart))
                return false;

        return true;
    });
}

bool Tembrel::insertListenerClip (TrackKind kind, juce::MidiMessageSequence& sequence, std::string name, double position)
{
    return callOnMessageThread ([&]
    {
        const juce::ScopedLock sl (listenerLock);
        auto* track = getListenerTrack (kind);

        if (track == nullptr)
            return false;

        return insertListenerSequence (*track, kind, sequence, name, protocolToEditSeconds (position));
    });
}

bool Tembrel::insertListenerClip (TrackKind kind, const juce::ValueTree& clipState, std::string name, double position, double length)
{
    return callOnMessageThread ([&]
    {
        const juce::ScopedLock sl (listenerLock);
        auto* track = getListenerTrack (kind);
        const double editStart = protocolToEditSeconds (position);

        if (track == nullptr || ! canInsertClipState (clipState, editStart))
            return false;

        return insertClipState (*track, clipState, name, editStart, length) != nullptr;
    });
}

juce::Result Tembrel::insertSongClip (TrackId trackId, const juce::File& audioFile, std::string name, double position)
{
    return callOnMessageThread ([&]
    {
        const juce::ScopedLock sl (songLock);
        auto* track = getTrackById (trackId);

        if (track == nullptr)
            return errorResult (ErrorCode::badTrack);

        auto clip = insertAudioFileClip (*track, audioFile, protocolToEditSeconds (position));

        if (clip == nullptr)
            return errorResult (ErrorCode::couldNotLoadAudioFile);

        if (! name.empty())
            clip->setName (juce::String (name));

        clip->setUsesProxy (false);
        return ok;
    });
}

juce::Result Tembrel::insertSongClip (TrackId trackId, const juce::ValueTree& clipState, std::string name, double position, double length)
{
    return callOnMessageThread ([&]
    {
        const juce::ScopedLock sl (songLock);
        auto* track = getTrackById (trackId);

        if (track == nullptr)
            return errorResult (ErrorCode::badTrack);

        const double editStart = protocolToEditSeconds (position);
        auto clip = canInsertClipState (clipState, editStart) ? insertClipState (*track, clipState, name, editStart, length)
                                                              : nullptr;

        if (clip == nullptr)
            return errorResult (ErrorCode::couldNotInsertClip);

        // A MIDI clip plays on its track's channel of the synthesiser, as every MIDI clip of the
        // song does once the tracks are routed; on another channel it would sound with another
        // track's program and level.
        if (auto* midiClip = dynamic_cast<daw::MidiClip*> (clip.get()))
            if (const int channel = getTrackMidiChannel (track); channel > 0)
                midiClip->getSequence().setMidiChannel (daw::MidiChannel (channel));

        return ok;
    });
}

juce::Result Tembrel::insertSongClip (TrackId trackId, juce::MidiMessageSequence& sequence, std::string name, double position, bool deleteExistingClips)
{
    return callOnMessageThread ([&]
    {
        const juce::ScopedLock sl (listenerLock);
        auto* track = getTrackById (trackId);

        if (track == nullptr)
            return errorResult (ErrorCode::badTrack);

        auto clip = insertMidiSequenceClip (*track, sequence, name, protocolToEditSeconds (position), deleteExistingClips);

        if (clip == nullptr)
            return errorResult (ErrorCode::couldNotInsertClip);

        int channel = getTrackMidiChannel (track);

        if (channel == 0)
        {
            juce::Logger::writeToLog ("Track " + track->getName() + " has midi channel 0");
            channel = 1;
        }

        clip->getSequence().setMidiChannel (daw::MidiChannel (channel));
        clip->setColour (track->getColour());
        return ok;
    });
}

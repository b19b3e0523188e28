#include "engine/Tembrel.h"
#include "engine/MessageThreadCall.h"
#include "engine/TimeConversion.h"
#include "engine/clips/ClipLookup.h"
#include "protocol/ReplyJson.h"
#include "engine/recording/RecordingReplies.h"
#include "engine/recording/TrackInputs.h"

#include "daw/devices/MidiInputDevice.h"
#include "daw/playback/WaveInputDeviceInstance.h"

#include <optional>

namespace
{
    /** The first check of both recordings, on the calling thread from the contexts' flags: both
        edits must exist and neither may record or play. None when recording may go on. */
    std::optional<ErrorCode> checkContextsIdle (const EditWrapper* listener, const EditWrapper* song)
    {
        if (listener == nullptr || song == nullptr)
            return ErrorCode::noContext;

        if (listener->recording.load() || song->recording.load())
            return ErrorCode::alreadyRecording;

        if (listener->playing.load() || song->playing.load())
            return ErrorCode::alreadyPlaying;

        return {};
    }

    /** The same check again on the message thread, from the edit's own transport, which the
        window's buttons may have changed since. */
    std::optional<ErrorCode> checkTransportIdle (daw::TransportControl& transport)
    {
        if (transport.isRecording())
            return ErrorCode::alreadyRecording;

        if (transport.isPlaying())
            return ErrorCode::alreadyPlaying;

        return {};
    }

    constexpr double listenerPunchEnd = 10000.0;
}

std::string Tembrel::listenerRecord (const Position& preroll)
{
    const auto refusal = checkContextsIdle (listenerEdit.get(), songEdit.get());

    if (refusal.has_value())
        return errorReply (*refusal);

    return callOnMessageThread ([this, preroll]() -> std::string
    {
        auto& edit = *listenerEdit;
        auto& transport = edit.getTransport();

        if (auto busy = checkTransportIdle (transport); busy.has_value())
            return errorReply (*busy);

        const double p = toSeconds (preroll, edit);

        if (auto bad = checkListenerPreroll (p); bad.has_value())
            return errorReply (*bad);

        auto* track = getListenerTrack (TrackKind::audio);

        if (track == nullptr)
            return errorReply (ErrorCode::noInput);

        const auto instances = getTrackInputDeviceInstances (*track, edit);

        if (instances.empty())
            return errorReply (ErrorCode::noInput);

        transport.position = leadInSeconds - p;

        if (auto* midiTrack = getListenerTrack (TrackKind::midi))
            clearTrackClips (*midiTrack);

        clearTrackClips (*track);
        setTrackArmed (*track, true, 0);

        // With a pre-roll the take is punched in at the end of the lead-in; without one it starts
        // where the transport starts, which is the end of the lead-in already.
        edit.setRecordingPunchInOut (p > 0);

        if (p > 0)
            transport.setLoopRange (daw::TimeRange::between (leadInSeconds, listenerPunchEnd));

        transport.record (false, false);

        std::vector<juce::String> files;
        double startOffset = 0.0;

        for (auto* instance : instances)
        {
            juce::File file;

            if (auto* wave = dynamic_cast<daw::WaveInputDeviceInstance*> (instance))
                file = wave->getRecordingFile();

            files.push_back (file.getFullPathName());
            edit.lastRecording = { -1, track, 1, 0.0, 0.0, 0.0, file };
            startOffset = leadInSeconds - instance->getPunchInTime();
        }

        const auto reply = listenerRecordReply (files, startOffset);
        juce::Logger::writeToLog ("listenerRecord result: " + juce::String (reply));
        return reply;
    });
}

std::string Tembrel::songRecordMidi (TrackId trackId, const Position& start, const Position& end, const Position& preroll)
{
    const auto refusal = checkContextsIdle (listenerEdit.get(), songEdit.get());

    if (refusal.has_value())
        return errorReply (*refusal);

    return callOnMessageThread ([this, trackId, start, end, preroll]() -> std::string
    {
        auto& edit = *songEdit;
        auto& transport = edit.getTransport();

        if (isSongBeingBounced())
            return errorReply (ErrorCode::bounceRunning);

        if (auto busy = checkTransportIdle (transport); busy.has_value())
            return errorReply (*busy);

        // A track id that names no song track is refused before anything changes.
        auto* track = getTrackById (trackId);

        if (track == nullptr)
            return errorReply (ErrorCode::badTrack);

        edit.ensurePlaybackContext();

        // Without an instance of the virtual input in the song edit nothing is re-targeted; the
        // lookup below then decides whether any other input feeds the track.
        if (virtualMidiInput != nullptr)
            if (auto* virtualInstance = edit.getCurrentInstanceForInputDevice (virtualMidiInput))
                virtualInstance->setTargetTrack (*track, 0, true);

        if (getTrackInputDeviceInstance (*track, edit) == nullptr)
            return errorReply (ErrorCode::noInput);

        auto tp = makeTempoPosition (start, edit);
        advanceTempoPosition (tp, { leadInSeconds, TimeUnit::seconds });
        const double d = tp.getTime().inSeconds();
        const double f = toSeconds (end, edit) + leadInSeconds;
        double g = d;

        // The pre-roll comes after the start of the punch range: the transport starts that much later.
        if (preroll.value > 0)
        {
            advanceTempoPosition (tp, preroll);
            g = tp.getTime().inSeconds();
        }

        if (d >= f)
            return errorReply (ErrorCode::endBeforeStart);

        track->deleteRegion (daw::TimeRange::between (d, f));
        transport.position = g;
        setTrackArmed (*track, true, 0);
        setTrackInputMonitoring (*track, true, 0);
        edit.setRecordingPunchInOut (true);
        transport.setLoopRange (daw::TimeRange::between (d, f));
        transport.record (false, false);
        edit.lastRecording = { trackId, track, 2, d, f, g, {} };
        return okReply();
    });
}

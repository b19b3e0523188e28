#pragma once

#include "daw/daw.h"

#include <memory>

/** What a context recorded last: written when a recording starts, read when it stops. */
struct LastRecording
{
    int trackId = 0;                            // song track recorded on; -1 for the listener's audio
    daw::AudioTrack* track = nullptr;           // not owned; null until the first recording
    int kind = 0;                               // 1 listener audio, 2 song MIDI
    double start = 0.0;                         // recorded range, edit seconds
    double end = 0.0;
    double transportStart = 0.0;                // where the transport was started, edit seconds
    juce::File file;                            // the audio file being recorded; empty for MIDI
};

/** One context: an edit that also knows its name ("song" or "listener"), whether its transport
    played or recorded when the facade last looked, whether it should stay active while idle, and
    what it recorded last.

    A context is active while its transport holds a playback context. The playing and recording
    flags are written only by the facade's change callback. Message thread only, except that the
    two flags may be read from another thread (a single bool each, possibly one change behind). */
class EditWrapper : public daw::Edit
{
public:
    EditWrapper (const daw::Edit::Options& options, const char* name);
    ~EditWrapper() override;

    /** Stores the flag and makes the playback context follow it; an edit that plays or records
        keeps its playback context until reapplyWantedState after the stop. */
    void setWantedActive (bool wanted);
    void reapplyWantedState();
    bool isWantedActive() const noexcept        { return wantedActive; }

    void ensurePlaybackContext();
    void releasePlaybackContext();
    bool hasPlaybackContext() const;

    /** "active", "active*", "inactive*" or "inactive": the star marks a playback context that does
        not (yet) match the wanted flag. */
    juce::String getStatusText() const;

    const juce::String name;
    LastRecording lastRecording;
    std::atomic<bool> playing { false };
    std::atomic<bool> recording { false };

private:
    bool wantedActive = false;

    JUCE_DECLARE_NON_COPYABLE (EditWrapper)
};

/** A new, empty context whose edit file is only its identity: the file is never read or written. */
std::unique_ptr<EditWrapper> createEditWrapper (daw::Engine& engine, const juce::File& editFile, const char* name);

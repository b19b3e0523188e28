/*
 * Keeps each context edit's playback context in line with a stored wish. setWantedActive records
 * the wish and calls reapplyWantedState, which allocates or frees the transport's playback context
 * but never frees it while the edit plays or records. createEditWrapper builds every context as a
 * fresh edit for editing.
 */
#include "engine/EditWrapper.h"

#include "daw/daw.h"

EditWrapper::EditWrapper (const daw::Edit::Options& options, const char* contextName)
    : daw::Edit (options),
      name (contextName)
{
}

EditWrapper::~EditWrapper() = default;

void EditWrapper::setWantedActive (bool wanted)
{
    wantedActive = wanted;
    reapplyWantedState();
}

void EditWrapper::reapplyWantedState()
{
    // Returning when the transport already matches the wish makes repeated calls, such as those
    // from the stop handlers, change nothing.
    if (hasPlaybackContext() == wantedActive)
        return;

    // A context that plays or records keeps its graph; the stop handlers re-apply the wish then.
    if (wantedActive || playing.load() || recording.load())
        getTransport().ensureContextAllocated (false);
    else
        getTransport().freePlaybackContext();
}

void EditWrapper::ensurePlaybackContext()
{
    if (! hasPlaybackContext())
        getTransport().ensureContextAllocated (false);
}

void EditWrapper::releasePlaybackContext()
{
    if (hasPlaybackContext())
        getTransport().freePlaybackContext();
}

bool EditWrapper::hasPlaybackContext() const
{
    return getTransport().getCurrentPlaybackContext() != nullptr;
}

juce::String EditWrapper::getStatusText() const
{
    const bool has = hasPlaybackContext();

    // For example, an edit set inactive while playing keeps its context and reads inactive* until
    // reapplyWantedState frees it after the stop.
    if (wantedActive)
        return has ? "active" : "active*";

    return has ? "inactive*" : "inactive";
}

std::unique_ptr<EditWrapper> createEditWrapper (daw::Engine& engine, const juce::File& editFile, const char* name)
{
    auto id = daw::ProjectItemID::createNewID (0);

    // An empty file gives a fresh edit: both contexts start empty whatever their files hold.
    auto state = daw::loadEditFromFile (engine, juce::File(), id);

    daw::Edit::Options options { engine, state, id };
    options.role = daw::Edit::forEditing;
    options.loadContext = nullptr;
    options.numUndoLevelsToStore = 30;
    // The retriever only returns the given file, which gives the edit its identity; the edit's
    // state above was loaded from an empty file, not from it.
    options.editFileRetriever = [editFile] { return editFile; };

    return std::make_unique<EditWrapper> (options, name);
}

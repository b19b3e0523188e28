/*
 * Copies each note of a MIDI list into a ClipNote, with beat values as doubles and note number and
 * velocity cast to int.
 */
#include "engine/clips/ClipNotes.h"

#include "daw/daw.h"

std::vector<ClipNote> clipNotesOf (const daw::MidiList& list)
{
    std::vector<ClipNote> notes;

    for (auto* note : list.getNotes())
        notes.push_back ({ note->getStartBeat().inBeats(), note->getLengthBeats().inBeats(),
                           (int) note->getNoteNumber(), (int) note->getVelocity() });

    return notes;
}

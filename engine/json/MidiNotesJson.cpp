#include "engine/json/MidiNotesJson.h"

#include <sstream>

#include "daw/daw.h"

std::ostream& writeMidiNotesJson (std::ostream& out, const daw::MidiList& list)
{
    out << '[';
    bool first = true;

    for (auto* note : list.getNotes())
    {
        if (! first)
            out << ',';

        first = false;
        // Note number and velocity go through int so that they are never written as characters.
        out << "{\"pos\":" << note->getStartBeat().inBeats()
            << ",\"len\":" << note->getLengthBeats().inBeats()
            << ",\"f0\":" << (int) note->getNoteNumber()
            << ",\"vel\":" << (int) note->getVelocity() << '}';
    }

    return out << ']';
}

std::string midiNotesJson (const daw::MidiList& notes)
{
    std::ostringstream out;
    writeMidiNotesJson (out, notes);
    return out.str();
}

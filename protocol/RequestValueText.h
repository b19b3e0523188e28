#pragma once

#include "protocol/RequestValue.h"

#include <ostream>
#include <string>

/** The full JSON text of a value, without blanks: integers in decimal, doubles with "%f", strings
    quoted as quoteJson does, object members shorter key first and keys of equal length bytewise
    ({"cmd":"echo","a":1} gives {"a":1,"cmd":"echo"}). Works without recursion, so any nesting
    depth the parser accepts can be written. */
std::string valueToJson (const RequestValue&);

/** A shortened text for error replies and logs: strings of 100 bytes or more are cut to their
    first 30 bytes and " ...", and arrays and objects deeper than depth are shown as "[...]" and
    "{...}". */
std::string valueToShortText (const RequestValue&, int depth = 1);

/** Writes valueToShortText (value, 1). */
std::ostream& operator<< (std::ostream&, const RequestValue&);

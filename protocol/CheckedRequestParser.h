#pragma once

#include "protocol/RequestValue.h"

#include <cstddef>
#include <string>

/** Parses request text into the document, refusing besides what the JSON grammar refuses:
    - text that is not valid UTF-8, and \u escapes that decode to a lone surrogate;
    - numbers beyond the range of a double (they would become infinity);
    - nesting deeper than RequestLimits::maximumNestingDepth and more than
      RequestLimits::maximumRequestValues values.
    Nesting is handled without recursion. On failure returns false, leaves the document null and
    gives the message (at most 127 characters) in errorMessage; a failed allocation throws
    std::bad_alloc. */
bool parseCheckedRequest (RequestJsonDocument& document, const char* text, std::size_t size,
                          std::string& errorMessage);

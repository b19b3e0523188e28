#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace daw
{

/** Why the path cannot be read as a regular file ("a FIFO", "a folder", "not readable", ...), or
    an empty text when it can. Looks at the file with stat() only, so it never blocks on a FIFO, a
    device or a socket, and it never follows a symlink loop for long. As root, a file whose mode
    grants nobody reading counts as not readable too: the engine keeps off files that their owner
    shut. */
juce::String whyNotARegularFile (const juce::File&);

/** Opens a regular file for reading without ever blocking on what the path turns out to be:
    opened non-blocking, then checked (fstat) to be a regular file before a byte is read. Null,
    with the reason in whyNot, for anything else. The stream reads with pread, so it never moves a
    shared file position. */
std::unique_ptr<juce::InputStream> openRegularFile (const juce::File&, juce::String& whyNot);

} // namespace daw

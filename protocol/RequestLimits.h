#pragma once

#include <cstddef>

/** What one request may hold. Together they bound what parsing a request can cost: the text is
    at most requestSizeLimit bytes and its parse tree at most maximumRequestValues values (16 to 32
    bytes each), so memory stays within a few times the size limit whatever a client sends. The
    XML and MIDI limits do the same for the clip states and MIDI files a request carries. */
namespace RequestLimits
{
    /** Bytes of request text (64 MiB). Also the receive limit of the request socket. */
    constexpr std::size_t requestSizeLimit = (std::size_t) 64 << 20;

    /** Arrays and objects inside one another; no command needs more than a handful. The same
        limit holds for the elements of a clip state or tempo sequence given as XML. */
    constexpr int maximumNestingDepth = 64;

    /** Values (numbers, strings, arrays, objects and the rest) in one request; also the elements
        and attributes of an XML text in it. */
    constexpr std::size_t maximumRequestValues = (std::size_t) 4 << 20;

    /** Attributes of one XML element: a clip's own element has a few dozen. */
    constexpr int maximumXmlAttributes = 256;

    /** Different tag and attribute names in one XML text. */
    constexpr std::size_t maximumXmlNames = 1024;

    /** Events (notes on and off, controllers, meta and system exclusive events) in all tracks of
        a Standard MIDI File. */
    constexpr std::size_t maximumMidiFileEvents = (std::size_t) 1 << 18;

    /** Tracks of a Standard MIDI File; on the listener each one becomes a clip. */
    constexpr std::size_t maximumMidiFileTracks = 256;

    /** Messages in the "data" array of one "midi" command, each of which is injected and logged
        (and maybe published) by itself. */
    constexpr std::size_t maximumMidiMessages = 1024;
}

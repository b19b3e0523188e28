#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace daw
{

/** A reader of an Ogg Vorbis stream with libvorbisfile, whose seeks land on the exact frame (those
    of libsndfile 1.2.0 miss by up to a page near a stream's end). Reads through the given stream,
    which it owns once it is made. Floats, non-finite samples read as silence, silence past the end
    and past a change of channels or rate in a chained stream. Null (the stream left to the caller)
    when the stream is no Vorbis that libvorbisfile opens. */
juce::AudioFormatReader* openVorbisFile (juce::InputStream*, juce::String& whyNot);

/** Decodes such a reader from its start to wherever its data end; -1 for any other reader. */
juce::int64 countDecodableVorbisFrames (juce::AudioFormatReader&);

} // namespace daw

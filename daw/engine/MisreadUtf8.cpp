/*
 * Moves text between UTF-8 and the one-character-per-byte form. readMisreadUtf8 packs the
 * characters back into bytes and decodes them only when they could be such bytes; misreadUtf8 does
 * the reverse.
 */
#include "daw/engine/MisreadUtf8.h"

namespace daw
{

juce::String readMisreadUtf8 (const juce::String& text)
{
    juce::MemoryBlock bytes;
    bool beyondAscii = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // A character above 0xff cannot stand for one byte, so the text is returned unchanged.
        if (c > 0xff)
            return text;

        beyondAscii = beyondAscii || c >= 0x80;
        const auto byte = (char) c;
        bytes.append (&byte, 1);
    }

    if (! beyondAscii)
        return text;

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = (int) bytes.getSize();

    // Properly read text fails this check, e.g. "é" packs to the lone byte 0xe9.
    if (! juce::CharPointer_UTF8::isValidString (data, size))
        return text;

    return juce::String::fromUTF8 (data, size);
}

juce::String misreadUtf8 (const juce::String& text)
{
    juce::String result;

    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        result += (juce::juce_wchar) (juce::uint8) *p;

    return result;
}

void readMisreadUtf8 (juce::PluginDescription& d)
{
    if (d.pluginFormatName != "LV2")
        return;

    for (auto* text : { &d.name, &d.descriptiveName, &d.manufacturerName, &d.category, &d.version })
        *text = readMisreadUtf8 (*text);
}

} // namespace daw

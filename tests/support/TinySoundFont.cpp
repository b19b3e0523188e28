/*
 * Builds a complete SoundFont file in memory, byte by byte, for tests that need a real instrument
 * to load. RiffWriter emits little-endian values and patches each chunk's size once its contents
 * are written, so every begin must be matched by an end on the same position, innermost first. The
 * sample data chunk holds two looped mono tones of 100 samples per cycle, and the preset data
 * chunk ties presets to instruments and instruments to those samples. writeTinySoundFont only
 * saves what makeTinySoundFont returns.
 */
#include "TinySoundFont.h"

#include <cmath>

namespace tembrel::test
{

namespace
{
    // 8 cycles of 100 samples give 800 samples; the loop runs from 200 to 600, i.e. exactly 4
    // whole cycles, so looping never breaks the waveform's phase.
    constexpr int cyclesInSample = 8;
    constexpr int samplesPerCycle = 100;
    constexpr int sampleLength = cyclesInSample * samplesPerCycle;
    constexpr int loopStart = 2 * samplesPerCycle;
    constexpr int loopEnd = 6 * samplesPerCycle;
    constexpr int zeroPadding = 46;     // every sample is followed by 46 zero points

    // Generator numbers used below.
    constexpr int genKeyRange = 43;
    constexpr int genInstrument = 41;
    constexpr int genSampleId = 53;
    constexpr int genSampleModes = 54;

    /** Little-endian writer with the RIFF chunk bookkeeping. */
    struct RiffWriter
    {
        juce::MemoryOutputStream out;

        void fourCC (const char* id)        { out.write (id, 4); }
        void u8 (int v)                     { out.writeByte ((char) v); }
        void u16 (int v)                    { out.writeShort ((short) v); }
        void u32 (juce::uint32 v)           { out.writeInt ((int) v); }

        // Writes a fixed 20-byte name field; copying at most 19 characters into a zeroed buffer
        // keeps the last byte a terminator, and longer names are cut.
        void name20 (const char* text)
        {
            char buffer[20] = {};
            std::strncpy (buffer, text, 19);
            out.write (buffer, 20);
        }

        /** Starts a chunk and returns where its size must be patched. */
        size_t begin (const char* id)
        {
            fourCC (id);
            auto sizePosition = (size_t) out.getPosition();
            u32 (0);
            return sizePosition;
        }

        size_t beginList (const char* id, const char* listType)
        {
            auto sizePosition = begin (id);
            fourCC (listType);
            return sizePosition;
        }

        // The size counts only the bytes after the size field: with the chunk id at position p,
        // the field sits at p+4, data starts at p+8, and size = end - (p+4) - 4. An odd size gets
        // one pad byte after it is measured, so the pad is not counted but keeps the next chunk on
        // an even offset.
        void end (size_t sizePosition)
        {
            auto endPosition = (size_t) out.getPosition();
            auto size = (juce::uint32) (endPosition - sizePosition - 4);

            if ((size & 1) != 0)
                u8 (0);

            // Patches the placeholder in place in the stream's buffer, least significant byte
            // first, matching the little-endian values written elsewhere.
            auto* data = static_cast<juce::uint8*> (const_cast<void*> (out.getData()));
            for (int i = 0; i < 4; ++i)
                data[sizePosition + (size_t) i] = (juce::uint8) ((size >> (8 * i)) & 0xff);
        }
    };

    // One 38-byte preset record: name, program, bank, index of its first zone in pbag, then three
    // 32-bit fields left at 0.
    void writePresetHeader (RiffWriter& w, const char* name, int preset, int bank, int bagIndex)
    {
        w.name20 (name);
        w.u16 (preset);
        w.u16 (bank);
        w.u16 (bagIndex);
        w.u32 (0);
        w.u32 (0);
        w.u32 (0);
    }
}

juce::MemoryBlock makeTinySoundFont()
{
    RiffWriter w;
    auto riff = w.beginList ("RIFF", "sfbk");

    auto info = w.beginList ("LIST", "INFO");
    {
        auto ifil = w.begin ("ifil");
        w.u16 (2);
        w.u16 (1);
        w.end (ifil);

        auto isng = w.begin ("isng");
        // Both strings are written with their terminator: 7 characters plus 1 is 8, 9 characters
        // plus 1 is 10, so neither chunk needs padding.
        w.out.write ("EMU8000", 8);
        w.end (isng);

        auto inam = w.begin ("INAM");
        w.out.write ("Tiny Sine", 10);
        w.end (inam);
    }
    w.end (info);

    auto sdta = w.beginList ("LIST", "sdta");
    {
        auto smpl = w.begin ("smpl");

        // The sine, then the brighter tone: the same fundamental with a strong third harmonic.
        for (int sample = 0; sample < 2; ++sample)
        {
            for (int i = 0; i < sampleLength; ++i)
            {
                // i % 100 restarts the phase every 100 samples, so each sample holds whole cycles.
                // The second tone peaks at most at 0.6 + 0.4 = 1, so scaling by 16000 stays inside
                // a signed 16-bit value.
                auto phase = juce::MathConstants<double>::twoPi * (double) (i % samplesPerCycle) / samplesPerCycle;
                auto value = sample == 0 ? std::sin (phase) : 0.6 * std::sin (phase) + 0.4 * std::sin (3.0 * phase);
                w.u16 ((int) std::lround (16000.0 * value));
            }

            for (int i = 0; i < zeroPadding; ++i)
                w.u16 (0);
        }

        w.end (smpl);
    }
    w.end (sdta);

    auto pdta = w.beginList ("LIST", "pdta");
    {
        // Three presets, one zone each: "Sine" and "Kit" play instrument 0, "Bright" (program 1)
        // instrument 1.
        auto phdr = w.begin ("phdr");
        // Each preset's last argument is its first zone; the terminal record's zone 3 marks where
        // the zone list ends.
        writePresetHeader (w, "Sine", 0, 0, 0);
        writePresetHeader (w, "Kit", 0, 128, 1);
        writePresetHeader (w, "Bright", 1, 0, 2);
        writePresetHeader (w, "EOP", 0, 0, 3);
        w.end (phdr);

        auto pbag = w.begin ("pbag");
        // Four bag records, one per preset plus the terminal one, pointing at generators 0 to 3
        // and at modulator 0.
        for (int zone = 0; zone <= 3; ++zone)
        {
            w.u16 (zone);   // one generator per zone
            w.u16 (0);
        }
        w.end (pbag);

        auto pmod = w.begin ("pmod");
        // Ten zero bytes form one empty terminal modulator record; the same holds for imod below.
        for (int i = 0; i < 10; ++i)
            w.u8 (0);
        w.end (pmod);

        auto pgen = w.begin ("pgen");
        // The third preset's zone selects instrument 1; the trailing zero pair is the terminal
        // generator.
        for (int instrument : { 0, 0, 1 })
        {
            w.u16 (genInstrument);
            w.u16 (instrument);
        }
        w.u16 (0);
        w.u16 (0);
        w.end (pgen);

        auto inst = w.begin ("inst");
        w.name20 ("Sine");
        w.u16 (0);
        w.name20 ("Bright");
        w.u16 (1);
        w.name20 ("EOI");
        w.u16 (2);
        w.end (inst);

        auto ibag = w.begin ("ibag");
        // Each instrument zone uses three generators (key range, sample mode, sample id), so zones
        // start at 0 and 3 and the terminal bag at 6.
        for (int firstGenerator : { 0, 3, 6 })
        {
            w.u16 (firstGenerator);     // three generators per zone
            w.u16 (0);
        }
        w.end (ibag);

        auto imod = w.begin ("imod");
        for (int i = 0; i < 10; ++i)
            w.u8 (0);
        w.end (imod);

        auto igen = w.begin ("igen");
        for (int sampleId : { 0, 1 })
        {
            w.u16 (genKeyRange);
            // The key range is packed as two bytes, lowest key 0 then highest key 127, covering
            // the whole keyboard.
            w.u8 (0);
            w.u8 (127);
            w.u16 (genSampleModes);
            w.u16 (1);              // loop continuously
            w.u16 (genSampleId);
            w.u16 (sampleId);
        }
        w.u16 (0);
        w.u16 (0);
        w.end (igen);

        auto shdr = w.begin ("shdr");
        for (int sample = 0; sample < 2; ++sample)
        {
            // Each sample is followed by its padding, so the second starts at 1 × (800 + 46) =
            // 846; its end is 1646 and its loop runs from 1046 to 1446.
            const auto first = (juce::uint32) (sample * (sampleLength + zeroPadding));
            w.name20 (sample == 0 ? "Sine440" : "Bright440");
            w.u32 (first);
            w.u32 (first + (juce::uint32) sampleLength);
            w.u32 (first + (juce::uint32) loopStart);
            w.u32 (first + (juce::uint32) loopEnd);
            w.u32 ((juce::uint32) TinySoundFont::sampleRate);
            w.u8 (TinySoundFont::rootKey);
            w.u8 (0);
            w.u16 (0);
            w.u16 (1);              // mono sample
        }
        w.name20 ("EOS");
        // The terminal sample record has the same 46-byte size as the others: a 20-byte name plus
        // 26 zero bytes.
        for (int i = 0; i < 26; ++i)
            w.u8 (0);
        w.end (shdr);
    }
    w.end (pdta);

    w.end (riff);
    return w.out.getMemoryBlock();
}

// Rebuilds the bytes on every call and replaces any existing file of that name.
juce::File writeTinySoundFont (const juce::File& dir, const juce::String& fileName)
{
    dir.createDirectory();
    auto file = dir.getChildFile (fileName);
    auto bytes = makeTinySoundFont();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

} // namespace tembrel::test

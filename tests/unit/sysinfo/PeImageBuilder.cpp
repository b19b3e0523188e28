/*
 * Builds a minimal PE image in memory for tests: DOS and PE headers, then one section named .rsrc
 * at file offset 0x200 and RVA 0x1000 that holds a resource tree. buildPeImage writes the headers,
 * and resourceTree lays out directories for type 3 when iconResourceFirst is set and for type 16
 * when withVersionResource is set. putDirectory writes each directory, and versionBlock makes the
 * type 16 data from the options. Every field goes through put16 and put32, which write
 * little-endian and grow the vector as needed.
 */
#include "PeImageBuilder.h"

#include <cstring>

namespace plindor::test
{

namespace
{
    constexpr std::uint32_t sectionRva = 0x1000;
    constexpr std::uint32_t sectionFileOffset = 0x200;

    void put16 (std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
    {
        // Zero-fills up to the write, so a field past the end extends the vector instead of
        // overrunning it.
        if (b.size() < at + 2) b.resize (at + 2);
        b[at] = static_cast<std::uint8_t> (v);
        b[at + 1] = static_cast<std::uint8_t> (v >> 8);
    }

    void put32 (std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
    {
        // Writes the low half first, so put32 (b, 0, 0x12345678) writes 78 56 34 12.
        put16 (b, at, v & 0xFFFF);
        put16 (b, at + 2, v >> 16);
    }

    // A resource directory with the given id entries, each pointing at target (flagged as a
    // subdirectory when subdirectory is set). Answers its size.
    std::size_t putDirectory (std::vector<std::uint8_t>& tree, std::size_t at,
                              const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries, bool subdirectory)
    {
        // Characteristics, timestamp, version and the named-entry count stay 0. The id-entry count
        // goes at byte 14, and the 8-byte entries follow the 16-byte header, so two entries make
        // 32 bytes.
        put32 (tree, at, 0);
        put32 (tree, at + 4, 0);
        put32 (tree, at + 8, 0);
        put16 (tree, at + 12, 0);
        put16 (tree, at + 14, static_cast<std::uint32_t> (entries.size()));

        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            put32 (tree, at + 16 + i * 8, entries[i].first);
            // The high bit set on the offset marks a subdirectory.
            put32 (tree, at + 20 + i * 8, entries[i].second | (subdirectory ? 0x80000000u : 0));
        }

        return 16 + entries.size() * 8;
    }

    std::vector<std::uint8_t> versionBlock (const PeImageOptions& o)
    {
        std::vector<std::uint8_t> block;
        const char16_t key[] = u"VS_VERSION_INFO";
        // The total length at offset 0 is written last, once the size is known. The key, with its
        // terminator, is 16 UTF-16 units, 32 bytes from offset 6. The 13 record words take 52
        // bytes from offset 40, so the block is 92 bytes.
        put16 (block, 2, o.valueLength);
        put16 (block, 4, 0);

        for (std::size_t i = 0; i < sizeof (key) / 2; ++i)
            put16 (block, 6 + i * 2, key[i]);

        const std::size_t fixed = 40;   // 6 + 32 bytes of key, padded to 4
        const std::uint32_t record[13] = { o.signature, 0x00010000, o.fileVersionMs, o.fileVersionLs,
                                           o.productVersionMs, o.productVersionLs, 0x3F, 0, 0x40004, 2, 0, 0, 0 };

        for (std::size_t i = 0; i < 13; ++i)
            put32 (block, fixed + i * 4, record[i]);

        put16 (block, 0, static_cast<std::uint32_t> (block.size()));
        return block;
    }

    std::vector<std::uint8_t> resourceTree (const PeImageOptions& o)
    {
        std::vector<std::uint8_t> tree;
        std::vector<std::uint32_t> types;

        if (o.iconResourceFirst)
            types.push_back (3);

        if (o.withVersionResource)
            types.push_back (16);

        // Root, then per type a name directory and a language directory, then data entries.
        const std::size_t rootSize = 16 + types.size() * 8;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> rootEntries;
        std::size_t next = rootSize;
        std::vector<std::size_t> nameDirs, languageDirs, dataEntries;

        for (auto type : types)
        {
            rootEntries.emplace_back (type, static_cast<std::uint32_t> (next));
            nameDirs.push_back (next);
            next += 24;
            languageDirs.push_back (next);
            next += 24;
        }

        for (std::size_t i = 0; i < types.size(); ++i)
        {
            dataEntries.push_back (next);
            next += 16;
        }

        tree.resize (next, 0);
        putDirectory (tree, 0, rootEntries, true);

        for (std::size_t i = 0; i < types.size(); ++i)
        {
            // Each type has one name id 1 leading to one language id 0x409, whose entry points at
            // a data entry rather than a subdirectory.
            putDirectory (tree, nameDirs[i], { { 1, static_cast<std::uint32_t> (languageDirs[i]) } }, true);
            putDirectory (tree, languageDirs[i], { { 0x409, static_cast<std::uint32_t> (dataEntries[i]) } }, false);
        }

        for (std::size_t i = 0; i < types.size(); ++i)
        {
            auto payload = types[i] == 16 ? versionBlock (o) : std::vector<std::uint8_t> (40, 0xEE);
            // Each payload starts on a 4-byte boundary, and its data entry stores the section RVA
            // plus that offset. Example: the 40-byte icon filler at 160 gets RVA 0x10A0, and the
            // version block then starts at 200, RVA 0x10C8.
            const auto at = (tree.size() + 3) & ~static_cast<std::size_t> (3);
            tree.resize (at);
            tree.insert (tree.end(), payload.begin(), payload.end());
            put32 (tree, dataEntries[i], static_cast<std::uint32_t> (sectionRva + at));
            put32 (tree, dataEntries[i] + 4, static_cast<std::uint32_t> (payload.size()));
        }

        return tree;
    }
} // namespace

std::vector<std::uint8_t> buildPeImage (const PeImageOptions& o)
{
    std::vector<std::uint8_t> image (sectionFileOffset, 0);
    image[0] = 'M';
    image[1] = 'Z';
    // Offset 0x3C holds the PE header position, 0x40, where the signature goes; the COFF header
    // follows at 0x44.
    put32 (image, 0x3C, 0x40);

    std::memcpy (&image[0x40], "PE\0\0", 4);
    const std::size_t coff = 0x44;
    // pe32Plus picks the machine field, an optional-header size of 240 or 224 and the
    // optional-header magic. One section is declared.
    const std::uint16_t optionalSize = o.pe32Plus ? 240 : 224;
    put16 (image, coff, o.pe32Plus ? 0x8664 : 0x14C);
    put16 (image, coff + 2, 1);
    put16 (image, coff + 16, optionalSize);
    put16 (image, coff + 18, 0x2022);

    const std::size_t optional = coff + 20;
    // The data-directory array starts 112 or 96 bytes into the optional header, with its count of
    // 16 just before it. Entry 2 gets the tree's RVA and size.
    const std::size_t directories = optional + (o.pe32Plus ? 112 : 96);
    put16 (image, optional, o.pe32Plus ? 0x20B : 0x10B);
    put32 (image, directories - 4, 16);

    auto tree = resourceTree (o);
    put32 (image, directories + 2 * 8, sectionRva);
    put32 (image, directories + 2 * 8 + 4, static_cast<std::uint32_t> (tree.size()));

    // The section header follows the optional header. Its raw size is the tree size rounded up to
    // 0x200; for example, the 292 bytes of a tree with both types become 0x200.
    const std::size_t section = optional + optionalSize;
    std::memcpy (&image[section], ".rsrc\0\0\0", 8);
    put32 (image, section + 8, static_cast<std::uint32_t> (tree.size()));
    put32 (image, section + 12, sectionRva);
    put32 (image, section + 16, static_cast<std::uint32_t> ((tree.size() + 0x1FF) & ~0x1FFu));
    put32 (image, section + 20, sectionFileOffset);

    image.insert (image.end(), tree.begin(), tree.end());
    // Pads the file to that raw size so the whole section is present in the image.
    image.resize (sectionFileOffset + ((tree.size() + 0x1FF) & ~0x1FFu), 0);
    return image;
}

} // namespace plindor::test

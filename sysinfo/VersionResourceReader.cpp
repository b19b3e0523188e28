/*
 * Reads a file version out of a PE image through a ByteSource. findResourceSection walks the DOS
 * and PE headers to the resource data directory and the section that holds it. findVersionData
 * then descends the resource tree through type, name and language to the first version data entry.
 * readFixedFileVersion checks the VS_VERSIONINFO header and key and copies the two file version
 * words from the fixed record. Every read goes through ByteSource::read, and RVA ranges go through
 * ResourceSection::fileOffsetOf, which refuses ranges outside the section.
 */
#include "VersionResourceReader.h"

#include <cstring>

namespace plindor
{

bool MemoryByteSource::read (std::uint64_t offset, void* dest, std::size_t size) const
{
    // Two comparisons keep offset + size from wrapping: offset 10 with size 5 on 12 bytes fails
    // because 5 > 2.
    if (offset > length || size > length - offset)
        return false;

    std::memcpy (dest, bytes + offset, size);
    return true;
}

namespace
{
    constexpr std::uint32_t resourceTypeVersion = 16;
    constexpr std::uint32_t resourceDirectoryIndex = 2;
    constexpr std::uint32_t subdirectoryFlag = 0x80000000u;
    constexpr std::size_t fixedFileInfoSize = 52;
    constexpr std::uint16_t maxSections = 96;

    // Little-endian decoding, low byte first.
    std::uint16_t u16 (const std::uint8_t* p)  { return static_cast<std::uint16_t> (p[0] | (p[1] << 8)); }
    // The top byte is widened to uint32 before its shift, so bit 31 never lands in an int's sign
    // bit.
    std::uint32_t u32 (const std::uint8_t* p)  { return static_cast<std::uint32_t> (p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<std::uint32_t> (p[3]) << 24); }

    bool readU16 (const ByteSource& s, std::uint64_t offset, std::uint16_t& value)
    {
        std::uint8_t b[2];
        if (! s.read (offset, b, sizeof (b))) return false;
        value = u16 (b);
        return true;
    }

    bool readU32 (const ByteSource& s, std::uint64_t offset, std::uint32_t& value)
    {
        std::uint8_t b[4];
        if (! s.read (offset, b, sizeof (b))) return false;
        value = u32 (b);
        return true;
    }

    // Where the image's resource tree lies in the file.
    struct ResourceSection
    {
        std::uint32_t directoryRva = 0;
        std::uint32_t sectionRva = 0;
        std::uint32_t sectionSize = 0;
        std::uint32_t sectionFileOffset = 0;

        bool fileOffsetOf (std::uint32_t rva, std::uint32_t size, std::uint64_t& offset) const
        {
            // The RVA must lie inside the section, and size bytes must fit in what remains after
            // it, checked without any sum that could wrap.
            if (rva < sectionRva || rva - sectionRva > sectionSize || size > sectionSize - (rva - sectionRva))
                return false;

            offset = static_cast<std::uint64_t> (sectionFileOffset) + (rva - sectionRva);
            return true;
        }
    };

    bool findResourceSection (const ByteSource& s, ResourceSection& section)
    {
        std::uint8_t dos[64];
        if (! s.read (0, dos, sizeof (dos)) || dos[0] != 'M' || dos[1] != 'Z')
            return false;

        // The 32-bit word at 0x3C of the DOS header is the file offset of the PE signature.
        const std::uint64_t peOffset = u32 (dos + 0x3C);
        std::uint8_t header[24];   // signature and COFF file header
        if (! s.read (peOffset, header, sizeof (header)) || std::memcmp (header, "PE\0\0", 4) != 0)
            return false;

        // Section count and optional header size sit at offsets 2 and 16 of the COFF header, after
        // the 4-byte signature.
        const auto sectionCount = u16 (header + 6);
        const auto optionalSize = u16 (header + 20);
        const auto optionalOffset = peOffset + sizeof (header);

        std::uint16_t magic = 0;
        if (! readU16 (s, optionalOffset, magic))
            return false;

        std::uint64_t directoriesOffset;
        // Data directories start 96 bytes into a PE32 optional header and 112 into a PE32+ one,
        // and the directory count is the 32-bit word just before them.
        if (magic == 0x10B)       directoriesOffset = 96;    // PE32
        else if (magic == 0x20B)  directoriesOffset = 112;   // PE32+
        else                      return false;

        std::uint32_t directoryCount = 0;
        // At least three directories are needed, because index 2 is read.
        if (! readU32 (s, optionalOffset + directoriesOffset - 4, directoryCount) || directoryCount <= resourceDirectoryIndex)
            return false;

        // Each directory entry is 8 bytes (RVA, then size), so the resource entry is at 96 + 16 =
        // 112 for PE32 and must end within the stated optional header size.
        const auto entryOffset = directoriesOffset + resourceDirectoryIndex * 8;
        if (entryOffset + 8 > optionalSize || ! readU32 (s, optionalOffset + entryOffset, section.directoryRva)
            || section.directoryRva == 0)
            return false;

        // Section counts above maxSections are refused before any header is read.
        if (sectionCount > maxSections)
            return false;

        for (std::uint16_t i = 0; i < sectionCount; ++i)
        {
            std::uint8_t entry[40];
            // Section headers, 40 bytes each, follow right after the optional header.
            if (! s.read (optionalOffset + optionalSize + i * 40u, entry, sizeof (entry)))
                return false;

            const auto virtualSize = u32 (entry + 8);
            const auto virtualAddress = u32 (entry + 12);
            const auto rawSize = u32 (entry + 16);
            const auto rawOffset = u32 (entry + 20);
            // The mapped part is the smaller of virtual and raw size, or the raw size when the
            // virtual size is 0: virtual 0x1200 with raw 0x1400 gives 0x1200.
            const auto mappedSize = virtualSize != 0 && virtualSize < rawSize ? virtualSize : rawSize;

            // The first section whose mapped range holds the directory RVA is taken.
            if (section.directoryRva >= virtualAddress && section.directoryRva - virtualAddress < mappedSize)
            {
                section.sectionRva = virtualAddress;
                section.sectionSize = mappedSize;
                section.sectionFileOffset = rawOffset;
                return true;
            }
        }

        return false;
    }

    // Follows the first entry of a resource directory (or the one with the wanted id) and answers
    // its target: another directory or a data entry, as an offset inside the resource tree.
    bool pickDirectoryEntry (const ByteSource& s, std::uint64_t treeStart, std::uint32_t directory,
                             const std::uint32_t* wantedId, std::uint32_t& target)
    {
        std::uint8_t header[16];
        if (! s.read (treeStart + directory, header, sizeof (header)))
            return false;

        // Named entries and id entries are counted together, and the loop visits both kinds.
        const std::uint32_t count = static_cast<std::uint32_t> (u16 (header + 12)) + u16 (header + 14);

        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::uint8_t entry[8];
            // Entries follow the 16-byte directory header, 8 bytes each: a name or id word, then a
            // target word.
            if (! s.read (treeStart + directory + 16 + i * 8ull, entry, sizeof (entry)))
                return false;

            const auto name = u32 (entry);
            // With no wanted id the first entry wins; with one, entries whose name word has the
            // high bit set are skipped.
            if (wantedId == nullptr || ((name & subdirectoryFlag) == 0 && name == *wantedId))
            {
                // The target's high bit marks a subdirectory, and callers test it.
                target = u32 (entry + 4);
                return true;
            }
        }

        return false;
    }

    bool findVersionData (const ByteSource& s, const ResourceSection& section, std::uint64_t& dataOffset, std::uint32_t& dataSize)
    {
        std::uint64_t treeStart;
        if (! section.fileOffsetOf (section.directoryRva, 16, treeStart))
            return false;

        // Bytes from the tree start to the end of the mapped section; node and data-entry offsets
        // at or past this are refused.
        const auto treeLimit = section.sectionSize - (section.directoryRva - section.sectionRva);
        std::uint32_t node = 0;

        // The type directory leads to RT_VERSION's name directory, its first name to a language
        // directory, whose first entry is the data entry.
        for (int level = 0; level < 2; ++level)
        {
            std::uint32_t target = 0;
            if (! pickDirectoryEntry (s, treeStart, node, level == 0 ? &resourceTypeVersion : nullptr, target)
                || (target & subdirectoryFlag) == 0)
                return false;

            // The flag is stripped to leave the subdirectory's offset from the tree start.
            node = target & ~subdirectoryFlag;
            if (node >= treeLimit)
                return false;
        }

        std::uint32_t target = 0;
        // The third target must be a data entry, not another directory.
        if (! pickDirectoryEntry (s, treeStart, node, nullptr, target) || (target & subdirectoryFlag) != 0 || target >= treeLimit)
            return false;

        std::uint8_t dataEntry[16];
        if (! s.read (treeStart + target, dataEntry, sizeof (dataEntry)))
            return false;

        // A data entry holds the data's RVA, then its size; it becomes a file offset only if the
        // whole block lies in the section.
        dataSize = u32 (dataEntry + 4);
        return section.fileOffsetOf (u32 (dataEntry), dataSize, dataOffset);
    }
} // namespace

bool readFixedFileVersion (const ByteSource& s, FixedFileVersion& version)
{
    ResourceSection section;
    std::uint64_t block = 0;
    std::uint32_t blockSize = 0;

    if (! findResourceSection (s, section) || ! findVersionData (s, section, block, blockSize))
        return false;

    // VS_VERSIONINFO: wLength, wValueLength, wType, the key "VS_VERSION_INFO" in UTF-16 with its
    // zero, padding to a 32-bit boundary, then the fixed record.
    static const char16_t key[] = u"VS_VERSION_INFO";
    constexpr std::size_t keyBytes = sizeof (key);
    // Three 16-bit header words (6 bytes) plus the key with its zero (16 units, 32 bytes) make 38,
    // rounded up to 40.
    constexpr std::size_t valueOffset = (6 + keyBytes + 3) & ~static_cast<std::size_t> (3);

    std::uint8_t head[valueOffset + fixedFileInfoSize];
    // Only the header and key are read at first, and the fixed record is read once the lengths
    // allow it.
    if (blockSize < valueOffset || ! s.read (block, head, valueOffset))
        return false;

    const auto valueLength = u16 (head + 2);

    // Every unit is compared, the terminating zero included, so a longer key fails.
    for (std::size_t i = 0; i < keyBytes / 2; ++i)
        if (u16 (head + 6 + i * 2) != key[i])
            return false;

    // The value must hold a whole fixed record, and that record must lie inside the resource
    // block.
    if (valueLength < fixedFileInfoSize || blockSize < valueOffset + fixedFileInfoSize
        || ! s.read (block + valueOffset, head + valueOffset, fixedFileInfoSize))
        return false;

    const auto* fixed = head + valueOffset;
    if (u32 (fixed) != fixedFileInfoSignature)
        return false;

    // The two file version words sit at offsets 8 and 12 of the fixed record.
    version.fileVersionMs = u32 (fixed + 8);
    version.fileVersionLs = u32 (fixed + 12);
    return true;
}

} // namespace plindor

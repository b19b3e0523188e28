/*
 * Tests readFixedFileVersion on PE images that buildPeImage builds in memory and that are read
 * through a MemoryByteSource. The cases cover PE32 and PE32+ headers, version records that are
 * missing or malformed, input that is no PE image, every truncation of a good image, and offsets
 * overwritten to point outside the image or back to the root. readVersion only wraps a byte
 * vector, so each test states just the bytes and the expected result.
 */
#include "PeImageBuilder.h"
#include "VersionResourceReader.h"

#include <gtest/gtest.h>

using namespace plindor;
using plindor::test::buildPeImage;
using plindor::test::PeImageOptions;

namespace
{
    bool readVersion (const std::vector<std::uint8_t>& image, FixedFileVersion& version)
    {
        // The byte source refers to the vector's storage, which outlives this call.
        return readFixedFileVersion (MemoryByteSource (image.data(), image.size()), version);
    }
} // namespace

TEST (VersionResourceReader, ReadsTheFileVersionNotTheProductVersion)
{
    for (bool pe32Plus : { true, false })
    {
        PeImageOptions options;
        options.pe32Plus = pe32Plus;
        FixedFileVersion version;

        ASSERT_TRUE (readVersion (buildPeImage (options), version)) << pe32Plus;
        // The default product version words differ from the file version words, so reading the
        // wrong pair fails these comparisons.
        EXPECT_EQ (version.fileVersionMs, options.fileVersionMs);
        EXPECT_EQ (version.fileVersionLs, options.fileVersionLs);
    }
}

TEST (VersionResourceReader, FindsVersionAsOnlyResource)
{
    PeImageOptions options;
    // Without the icon entry, the version type is the first and only root entry; an all-ones word
    // checks that its high bits come through unchanged.
    options.iconResourceFirst = false;
    options.fileVersionMs = 0xFFFFFFFF;
    FixedFileVersion version;

    ASSERT_TRUE (readVersion (buildPeImage (options), version));
    EXPECT_EQ (version.fileVersionMs, 0xFFFFFFFFu);
}

TEST (VersionResourceReader, RejectsImagesWithoutAUsableRecord)
{
    PeImageOptions noVersion;
    noVersion.withVersionResource = false;

    PeImageOptions badSignature;
    badSignature.signature = 0xFEEF04BC;

    PeImageOptions noValue;
    noValue.valueLength = 0;

    PeImageOptions shortValue;
    // Both 20 and 0 are below the 52 bytes that the fixed record takes.
    shortValue.valueLength = 20;

    for (const auto& options : { noVersion, badSignature, noValue, shortValue })
    {
        FixedFileVersion version;
        EXPECT_FALSE (readVersion (buildPeImage (options), version));
    }
}

TEST (VersionResourceReader, RejectsFilesThatAreNoPeImages)
{
    const std::vector<std::uint8_t> empty;
    const std::vector<std::uint8_t> text = { 'h', 'e', 'l', 'l', 'o', '\n' };
    auto notPe = buildPeImage ({});
    // Byte 0x41 lies in the four-byte PE signature just before the file header at 0x44.
    notPe[0x41] = 'X';

    for (const auto& image : { empty, text, notPe })
    {
        FixedFileVersion version;
        EXPECT_FALSE (readVersion (image, version));
    }
}

TEST (VersionResourceReader, EveryTruncationIsRejectedWithoutReadingOutside)
{
    const auto image = buildPeImage ({});
    FixedFileVersion version;
    ASSERT_TRUE (readVersion (image, version));

    // The version record ends before the section's padding; cutting inside the headers, the tree
    // or the record must fail cleanly.
    for (std::size_t length = 0; length < 0x200 + 0x100; ++length)
    {
        // Each cut is a fresh vector of exactly length bytes, so the source holds nothing past the
        // cut.
        std::vector<std::uint8_t> cut (image.begin(), image.begin() + static_cast<std::ptrdiff_t> (length));
        EXPECT_FALSE (readVersion (cut, version)) << length;
    }
}

TEST (VersionResourceReader, HostileOffsetsStayInsideTheImage)
{
    auto image = buildPeImage ({});
    FixedFileVersion version;

    auto corrupt = [&] (std::size_t at, std::uint32_t value)
    {
        auto copy = image;
        // Writes the value little-endian over four bytes of a copy, leaving image unchanged for
        // the next case.
        for (int i = 0; i < 4; ++i)
            copy[at + static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (value >> (8 * i));
        return copy;
    };

    // The 20-byte file header at 0x44 puts the optional header at 0x58; in the PE32+ default the
    // data directories begin 112 bytes in, with the resource entry 16 bytes further, and the first
    // section header follows the 240-byte optional header.
    const std::size_t optional = 0x44 + 20;
    const std::size_t resourceEntry = optional + 112 + 16;
    const std::size_t sectionEntry = optional + 240;

    // Damage elsewhere than on the way to the version record does not matter.
    EXPECT_TRUE (readVersion (corrupt (0x200 + 20, 0x8FFFFFF0), version));            // icon type's subdirectory

    EXPECT_FALSE (readVersion (corrupt (0x3C, 0xFFFFFFF0), version));                 // PE header offset
    EXPECT_FALSE (readVersion (corrupt (resourceEntry, 0x7FFFFFFF), version));        // resource RVA
    EXPECT_FALSE (readVersion (corrupt (sectionEntry + 20, 0xFFFFFF00), version));    // section file offset
    EXPECT_FALSE (readVersion (corrupt (0x200 + 28, 0x8FFFFFF0), version));           // version type's subdirectory
    EXPECT_FALSE (readVersion (corrupt (0x200 + 144, 0xFFFFFFF0), version));          // version data's RVA
    EXPECT_FALSE (readVersion (corrupt (0x200 + 148, 0x7FFFFFFF), version));          // version data's size
    // 0x80000000 marks a subdirectory at offset 0, which is the root itself; the reader must fail
    // here rather than return to where it started.
    EXPECT_FALSE (readVersion (corrupt (0x200 + 28, 0x80000000), version));           // version type points at the root
}

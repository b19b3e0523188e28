#pragma once

#include <cstdint>
#include <vector>

namespace plindor::test
{

// Shapes of a small PE image with one .rsrc section, for exercising the version reader.
struct PeImageOptions
{
    bool pe32Plus = true;
    bool withVersionResource = true;
    bool iconResourceFirst = true;         // an RT_ICON type entry ahead of RT_VERSION
    std::uint32_t fileVersionMs = 0x000A0000;
    std::uint32_t fileVersionLs = 0x4A610001;
    std::uint32_t productVersionMs = 0x00070008;
    std::uint32_t productVersionLs = 0x00090003;
    std::uint32_t signature = 0xFEEF04BD;
    std::uint16_t valueLength = 52;        // the fixed record's size
};

std::vector<std::uint8_t> buildPeImage (const PeImageOptions& options);

} // namespace plindor::test

#pragma once

#include <cstdint>

namespace plindor
{

// What Windows reports about itself, gathered from the version, processor, metrics and product
// queries, kept apart from the queries so the description can be composed and checked anywhere.
struct OsVersionRecord
{
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;          // 2: the NT family
    std::uint16_t suiteMask = 0;           // VER_SUITE_* bits
    std::uint8_t productType = 0;          // 1 workstation, 2 domain controller, 3 server
    std::uint16_t processorArchitecture = 0; // 0 x86, 6 Itanium, 9 x64
    bool serverR2 = false;                 // GetSystemMetrics (SM_SERVERR2) was not 0
    bool productInfoAvailable = false;     // GetProductInfo exists on this system
    std::uint32_t productInfoType = 0;     // what GetProductInfo answered, 0 when it failed
    const char* servicePack = "";          // szCSDVersion as UTF-8, "" for none
};

namespace osconst
{
    constexpr std::uint32_t platformNt = 2;
    constexpr std::uint8_t workstation = 1;

    constexpr std::uint16_t processorIntel = 0;
    constexpr std::uint16_t processorIa64 = 6;
    constexpr std::uint16_t processorAmd64 = 9;

    constexpr std::uint16_t suiteEnterprise = 0x0002;
    constexpr std::uint16_t suiteDatacenter = 0x0080;
    constexpr std::uint16_t suitePersonal = 0x0200;
    constexpr std::uint16_t suiteBlade = 0x0400;
    constexpr std::uint16_t suiteStorageServer = 0x2000;
    constexpr std::uint16_t suiteComputeServer = 0x4000;
    constexpr std::uint16_t suiteHomeServer = 0x8000;
} // namespace osconst

} // namespace plindor

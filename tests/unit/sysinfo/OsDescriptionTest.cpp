/*
 * Tests describeWindows, which writes a Windows product description for an OsVersionRecord into a
 * caller's buffer and reports whether the version was recognised, and editionForProductType, which
 * maps a product type to edition text. Records are built by nt and then layered with withProduct,
 * withSuite and withR2, each taking and returning a copy. The parameterised cases pin exact
 * strings, including doubled blanks where a name or edition part comes out empty. Separate tests
 * cover unrecognised versions, the full edition table, cutting long service packs on UTF-8
 * character boundaries, and staying inside the buffer.
 */
#include "OsDescription.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace plindor;

namespace
{
    constexpr std::uint16_t x86 = osconst::processorIntel;
    constexpr std::uint16_t x64 = osconst::processorAmd64;
    constexpr std::uint16_t ia64 = osconst::processorIa64;
    // productType 1 and 3 are the two used by name. Server2008R2DatacenterCore passes 2 and still
    // gets a server name.
    constexpr std::uint8_t workstation = 1;
    constexpr std::uint8_t server = 3;

    OsVersionRecord nt (std::uint32_t major, std::uint32_t minor, std::uint32_t build, std::uint8_t productType,
                        std::uint16_t processor, const char* servicePack = "")
    {
        OsVersionRecord r;
        r.platformId = osconst::platformNt;
        r.majorVersion = major;
        r.minorVersion = minor;
        r.buildNumber = build;
        r.productType = productType;
        r.processorArchitecture = processor;
        r.servicePack = servicePack;
        return r;
    }

    // Sets the product-information flag along with the type. The cases use it only for versions 6
    // and up, where it picks the edition text.
    OsVersionRecord withProduct (OsVersionRecord r, std::uint32_t type)
    {
        r.productInfoAvailable = true;
        r.productInfoType = type;
        return r;
    }

    OsVersionRecord withSuite (OsVersionRecord r, std::uint16_t suite)
    {
        r.suiteMask = suite;
        return r;
    }

    OsVersionRecord withR2 (OsVersionRecord r)
    {
        r.serverR2 = true;
        return r;
    }

    // The result is checked inside, so each call also verifies recognition. out is returned even
    // when the result is false, since OlderThanNt5IsUnknown expects "Unknown" there.
    std::string describe (const OsVersionRecord& r, bool expectedResult = true)
    {
        char out[256];
        EXPECT_EQ (describeWindows (r, out, sizeof (out)), expectedResult);
        return out;
    }

    struct DescriptionCase
    {
        const char* name;
        OsVersionRecord record;
        const char* expected;
    };

    // Suite bits combine: with both datacenter and enterprise set, the datacenter text wins for
    // 5.2 and 5.0.
    const std::uint16_t datacenter = osconst::suiteDatacenter;
    const std::uint16_t enterprise = osconst::suiteEnterprise;

    // Per the expected strings, 6.2 workstation is named Windows 8 and 6.2 server Server 2008 R2,
    // while 6.3 and 10.0 get no name, leaving "Microsoft Professional" or two blanks. x86 has no
    // bitness before version 6 but gets "32-bit" from 6 on, and Itanium never has one. For 5.2, R2
    // beats storage, compute cluster beats datacenter, x64 inserts "x64" into the edition, and the
    // storage and home server names run straight into the edition text.
    const DescriptionCase descriptionCases[] = {
        { "Windows7Sp1ProfessionalX64", withProduct (nt (6, 1, 7601, workstation, x64, "Service Pack 1"), 48),
          "Microsoft Windows 7 Professional Service Pack 1 (build 7601), 64-bit" },
        { "Windows8AsReportedToUnmanifestedPrograms", withProduct (nt (6, 2, 9200, workstation, x64), 48),
          "Microsoft Windows 8 Professional (build 9200), 64-bit" },
        { "Windows81HasNoProductName", withProduct (nt (6, 3, 9600, workstation, x64), 48),
          "Microsoft Professional (build 9600), 64-bit" },
        { "Windows10HasTwoBlanks", withProduct (nt (10, 0, 19045, workstation, x64), 48),
          "Microsoft  (build 19045), 64-bit" },
        { "WindowsXpSp3X86HasNoBitness", nt (5, 1, 2600, workstation, x86, "Service Pack 3"),
          "Microsoft Windows XP Professional Service Pack 3 (build 2600)" },
        { "WindowsXpHome", withSuite (nt (5, 1, 2600, workstation, x86), osconst::suitePersonal),
          "Microsoft Windows XP Home Edition (build 2600)" },
        { "VistaUltimateSp2X86", withProduct (nt (6, 0, 6002, workstation, x86, "Service Pack 2"), 1),
          "Microsoft Windows Vista Ultimate Edition Service Pack 2 (build 6002), 32-bit" },
        { "Server2008Standard", withProduct (nt (6, 0, 6001, server, x64), 7),
          "Microsoft Windows Server 2008 Standard Edition (build 6001), 64-bit" },
        { "Server2008R2Enterprise", withProduct (nt (6, 1, 7601, server, x64, "Service Pack 1"), 10),
          "Microsoft Windows Server 2008 R2 Enterprise Edition Service Pack 1 (build 7601), 64-bit" },
        { "Server2008R2DatacenterCore", withProduct (nt (6, 1, 7600, 2, x64), 12),
          "Microsoft Windows Server 2008 R2 Datacenter Edition (core installation) (build 7600), 64-bit" },
        { "ServerOfVersion62IsNamed2008R2", withProduct (nt (6, 2, 9200, server, x64), 8),
          "Microsoft Windows Server 2008 R2 Datacenter Edition (build 9200), 64-bit" },
        { "ItaniumVersion6HasNoBitness", withProduct (nt (6, 1, 7600, server, ia64), 15),
          "Microsoft Windows Server 2008 R2 Enterprise Edition for Itanium-based Systems (build 7600)" },
        { "WithoutProductInfoNoEdition", nt (6, 1, 7600, workstation, x64),
          "Microsoft Windows 7  (build 7600), 64-bit" },
        { "ProductTypeWithoutEdition", withProduct (nt (6, 1, 7600, workstation, x64), 0),
          "Microsoft Windows 7  (build 7600), 64-bit" },
        { "Server2003Standard", nt (5, 2, 3790, server, x86, "Service Pack 2"),
          "Microsoft Windows Server 2003, Standard Edition Service Pack 2 (build 3790)" },
        { "Server2003R2Enterprise", withR2 (withSuite (nt (5, 2, 3790, server, x86), enterprise)),
          "Microsoft Windows Server 2003 R2, Enterprise Edition (build 3790)" },
        { "StorageServer2003", withSuite (nt (5, 2, 3790, server, x86), osconst::suiteStorageServer),
          "Microsoft Windows Storage Server 2003Standard Edition (build 3790)" },
        { "HomeServer", withSuite (nt (5, 2, 3790, server, x86), osconst::suiteHomeServer),
          "Microsoft Windows Home ServerStandard Edition (build 3790)" },
        { "R2TakesPrecedenceOverStorage", withR2 (withSuite (nt (5, 2, 3790, server, x86), osconst::suiteStorageServer)),
          "Microsoft Windows Server 2003 R2, Standard Edition (build 3790)" },
        { "XpProfessionalX64HasNoEdition", nt (5, 2, 3790, workstation, x64, "Service Pack 2"),
          "Microsoft Windows XP Professional x64 Edition Service Pack 2 (build 3790)" },
        { "Server2003DatacenterX64", withSuite (nt (5, 2, 3790, server, x64), datacenter),
          "Microsoft Windows Server 2003, Datacenter x64 Edition (build 3790)" },
        { "Server2003EnterpriseX64", withSuite (nt (5, 2, 3790, server, x64), enterprise),
          "Microsoft Windows Server 2003, Enterprise x64 Edition (build 3790)" },
        { "Server2003StandardX64", nt (5, 2, 3790, server, x64),
          "Microsoft Windows Server 2003, Standard x64 Edition (build 3790)" },
        { "Server2003DatacenterItanium", withSuite (nt (5, 2, 3790, server, ia64), datacenter | enterprise),
          "Microsoft Windows Server 2003, Datacenter Edition for Itanium-based Systems (build 3790)" },
        { "Server2003EnterpriseItanium", withSuite (nt (5, 2, 3790, server, ia64), enterprise),
          "Microsoft Windows Server 2003, Enterprise Edition for Itanium-based Systems (build 3790)" },
        { "Server2003PlainItaniumHasNoEdition", nt (5, 2, 3790, server, ia64),
          "Microsoft Windows Server 2003,  (build 3790)" },
        { "Server2003ComputeClusterFirst", withSuite (nt (5, 2, 3790, server, x86), osconst::suiteComputeServer | datacenter),
          "Microsoft Windows Server 2003, Compute Cluster Edition (build 3790)" },
        { "Server2003DatacenterBeforeEnterprise", withSuite (nt (5, 2, 3790, server, x86), datacenter | enterprise),
          "Microsoft Windows Server 2003, Datacenter Edition (build 3790)" },
        { "Server2003Web", withSuite (nt (5, 2, 3790, server, x86), osconst::suiteBlade),
          "Microsoft Windows Server 2003, Web Edition (build 3790)" },
        { "Windows2000Professional", nt (5, 0, 2195, workstation, x86, "Service Pack 4"),
          "Microsoft Windows 2000 Professional Service Pack 4 (build 2195)" },
        { "Windows2000DatacenterServer", withSuite (nt (5, 0, 2195, server, x86), datacenter | enterprise),
          "Microsoft Windows 2000 Datacenter Server (build 2195)" },
        { "Windows2000AdvancedServer", withSuite (nt (5, 0, 2195, server, x86), enterprise),
          "Microsoft Windows 2000 Advanced Server (build 2195)" },
        { "Windows2000Server", nt (5, 0, 2195, server, x86),
          "Microsoft Windows 2000 Server (build 2195)" },
        { "FutureNt5MinorHasNoName", nt (5, 3, 4000, workstation, x86),
          "Microsoft  (build 4000)" },
    };

    // googletest prints a failing case by its name rather than by the bytes of its record.
    void PrintTo (const DescriptionCase& c, std::ostream* os)   { *os << c.name; }

    class WindowsDescription : public ::testing::TestWithParam<DescriptionCase> {};
} // namespace

TEST_P (WindowsDescription, MatchesExpectedText)
{
    EXPECT_EQ (describe (GetParam().record), GetParam().expected);
}

// Each test takes its case's name, so names must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P (Cases, WindowsDescription, ::testing::ValuesIn (descriptionCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (WindowsDescription, OlderThanNt5IsUnknown)
{
    // Major version 4 is rejected, and so is 5.1 on platformId 1, so the platform is checked as
    // well as the version.
    EXPECT_EQ (describe (nt (4, 0, 1381, workstation, x86), false), "Unknown");

    auto windows98 = nt (5, 1, 2222, workstation, x86);
    windows98.platformId = 1;
    EXPECT_EQ (describe (windows98, false), "Unknown");
}

TEST (WindowsDescription, EveryProductTypeOfTheEditionTable)
{
    // Each pair is checked both on its own and inside a Vista workstation x64 description.
    const std::pair<std::uint32_t, const char*> editions[] = {
        { 1, "Ultimate Edition" }, { 2, "Home Basic Edition" }, { 3, "Home Premium Edition" }, { 4, "Enterprise Edition" },
        { 6, "Business Edition" }, { 7, "Standard Edition" }, { 8, "Datacenter Edition" }, { 9, "Small Business Server" },
        { 10, "Enterprise Edition" }, { 11, "Starter Edition" }, { 12, "Datacenter Edition (core installation)" },
        { 13, "Standard Edition (core installation)" }, { 14, "Enterprise Edition (core installation)" },
        { 15, "Enterprise Edition for Itanium-based Systems" }, { 17, "Web Server Edition" },
        { 18, "Cluster Server Edition" }, { 25, "Small Business Server Premium Edition" }, { 48, "Professional" },
    };

    for (const auto& [type, text] : editions)
    {
        EXPECT_STREQ (editionForProductType (type), text) << type;
        EXPECT_EQ (describe (withProduct (nt (6, 0, 6000, workstation, x64), type)),
                   std::string ("Microsoft Windows Vista ") + text + " (build 6000), 64-bit");
    }

    // Gaps inside and beyond the table, such as 5, 16, 19 to 24 and 26 to 47, map to an empty
    // string.
    for (std::uint32_t type : { 0u, 5u, 16u, 19u, 20u, 24u, 26u, 40u, 47u, 49u, 101u, 0xABCDu })
        EXPECT_STREQ (editionForProductType (type), "") << type;
}

TEST (WindowsDescription, LongServicePackIsCutToWholeCharacters)
{
    const std::string ascii (100, 'S');
    // The service pack is cut to 79 bytes, so 100 'S' keep only their first 79.
    EXPECT_EQ (describe (nt (6, 1, 7601, workstation, x64, ascii.c_str())),
               "Microsoft Windows 7  " + ascii.substr (0, 79) + " (build 7601), 64-bit");

    // 78 ASCII bytes, then a two-byte character that would end at byte 80: it is left out whole.
    const std::string straddling = std::string (78, 'S') + "\xC3\xA9" + "tail";
    EXPECT_EQ (describe (nt (6, 1, 7601, workstation, x64, straddling.c_str())),
               "Microsoft Windows 7  " + std::string (78, 'S') + " (build 7601), 64-bit");

    // At 21 bytes this fits, so its three-byte and two-byte characters pass through unchanged.
    const std::string fitting = "Service Pack 1 \xE2\x80\x94 \xC3\xA9";
    EXPECT_EQ (describe (nt (6, 1, 7601, workstation, x64, fitting.c_str())),
               "Microsoft Windows 7  " + fitting + " (build 7601), 64-bit");
}

TEST (WindowsDescription, NeverWritesPastTheBuffer)
{
    const std::string longPack (200, 'P');
    // Every variable part is made long: a 200-character service pack, Itanium datacenter edition
    // text for 5.2, and a build of 0x80000000, whose high bit is set.
    auto record = withSuite (nt (5, 2, 3790, server, ia64, longPack.c_str()), datacenter);
    record.buildNumber = 0x80000000u;

    char out[64 + 8];
    std::memset (out, 0x5A, sizeof (out));
    // Only 64 is passed, though out has 72 bytes. The output must stop at 63 characters plus the
    // terminator and leave the eight guard bytes at 0x5A.
    describeWindows (record, out, 64);

    EXPECT_EQ (std::strlen (out), 63u);
    for (std::size_t i = 64; i < sizeof (out); ++i)
        EXPECT_EQ (out[i], 0x5A);
}

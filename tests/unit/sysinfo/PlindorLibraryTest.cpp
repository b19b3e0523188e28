// Loads libPlindor.so as its callers do (dlopen, dlsym by name) and checks every export against
// what Linux reports directly.
#include "GuardedBuffer.h"
#include "PeImageBuilder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
    using plindor::test::GuardedBuffer;

    using IntTextFunction = int (*) (char*);
    using BoolTextFunction = bool (*) (char*);
    using FileVersionFunction = bool (*) (const char16_t*, char*);
    using IntFunction = int (*)();
    using ConstructFunction = void (*) (void*);
    using AssignFunction = void* (*) (void*, const void*);

    // Widens each char to one char16_t by its value, which yields the UTF-16 form of the text only
    // while the text is ASCII.
    std::u16string utf16 (const std::string& ascii)
    {
        return std::u16string (ascii.begin(), ascii.end());
    }

    // The first interface by index that is not loopback and has a six-byte hardware address that
    // is not all zeros, from sysfs.
    std::string firstAdapterAddressFromSysfs()
    {
        // Keyed by interface index so that begin() yields the lowest index; emplace keeps the
        // first address seen for a repeated index.
        std::map<int, std::string> byIndex;
        const std::filesystem::path net = "/sys/class/net";
        // With an error code the iterator does not throw: if /sys/class/net cannot be read, the
        // loop runs zero times and the function returns an empty string.
        std::error_code error;

        for (const auto& entry : std::filesystem::directory_iterator (net, error))
        {
            // Returns the first line of a sysfs attribute, or an empty string when the file is
            // missing, which the parsing below then reads as 0.
            auto readLine = [&] (const char* name)
            {
                std::ifstream file (entry.path() / name);
                std::string line;
                std::getline (file, line);
                return line;
            };

            // The flags file holds hex text, and bit 0x8 is the one the check below treats as
            // loopback.
            const auto flags = std::strtoul (readLine ("flags").c_str(), nullptr, 16);
            const auto addressLength = std::atoi (readLine ("addr_len").c_str());

            std::string address;
            // Six bytes written as colon-separated hex pairs take 17 characters; they are
            // uppercased because the export's text is compared against this string as is.
            for (char c : readLine ("address").substr (0, 17))
                address += static_cast<char> (std::toupper (static_cast<unsigned char> (c)));

            // Skips loopback, any address length other than six (including the 0 that a missing
            // addr_len file gives), and the all-zero address.
            if ((flags & 0x8) != 0 || addressLength != 6 || address == "00:00:00:00:00:00")
                continue;

            byIndex.emplace (std::atoi (readLine ("ifindex").c_str()), address);
        }

        // Empty when no interface qualified; the MAC test then expects result 0 and empty text.
        return byIndex.empty() ? std::string() : byIndex.begin()->second;
    }

    class PlindorLibrary : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // RTLD_NOW resolves every undefined symbol at load, so a library with an unresolved
            // dependency fails here rather than at its first call; RTLD_LOCAL keeps its symbols
            // out of lookups made by other objects.
            handle = ::dlopen (PLINDOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE (handle, nullptr) << ::dlerror();

            // One folder per process id, so test processes running at the same time do not share
            // files.
            tempFolder = std::filesystem::temp_directory_path() / ("plindor-test-" + std::to_string (::getpid()));
            std::filesystem::create_directories (tempFolder);

            // setenv in one test lasts for the rest of the process, so every test starts from an
            // environment with none of these proxy variables.
            for (auto* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
                ::unsetenv (name);
        }

        void TearDown() override
        {
            std::error_code error;
            // The error-code form keeps a failed removal from throwing out of teardown.
            std::filesystem::remove_all (tempFolder, error);

            // gtest still runs TearDown after a failed assertion in SetUp, so handle may be null
            // here.
            if (handle != nullptr)
                ::dlclose (handle);
        }

        template <typename Function>
        Function bind (const char* name)
        {
            // EXPECT rather than ASSERT, because fatal assertions only work in functions returning
            // void; a missing name is reported with that name.
            auto* symbol = ::dlsym (handle, name);
            EXPECT_NE (symbol, nullptr) << name;
            return reinterpret_cast<Function> (symbol);
        }

        std::string writeFile (const std::string& name, const std::vector<std::uint8_t>& bytes)
        {
            const auto path = (tempFolder / name).string();
            // The temporary stream is flushed and closed at the end of this statement, so the file
            // is complete before its path is returned.
            std::ofstream (path, std::ios::binary).write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
            return path;
        }

        std::pair<bool, std::string> fileVersion (const std::u16string& path)
        {
            GuardedBuffer out (16);
            // Filling with 'x' first means an empty text can only come from the export writing a
            // terminator; 16 bytes hold the 15 characters that version text is cut to.
            std::memset (out.data(), 'x', 16);
            // The UTF-16 path goes in as a null-terminated char16_t pointer, and the symbol is
            // looked up again on each call.
            const bool result = bind<FileVersionFunction> ("get_file_version") (path.c_str(), out.data());
            EXPECT_TRUE (out.intact());
            return { result, out.text() };
        }

        void* handle = nullptr;
        std::filesystem::path tempFolder;
    };
} // namespace

TEST_F (PlindorLibrary, EveryExportIsBound)
{
    // The last three names are bound in Placeholders as a constructor and two assignment
    // operators.
    for (auto* name : { "get_host_name", "get_primary_mac_address", "GetOSDisplayString", "get_default_proxy", "get_ie_proxy",
                        "get_file_version", "fnPlindor", "nPlindor", "_ZN8CPlindorC1Ev", "_ZN8CPlindoraSERKS_", "_ZN8CPlindoraSEOS_" })
        EXPECT_NE (::dlsym (handle, name), nullptr) << name;

    // The helpers behind the exports stay private.
    EXPECT_EQ (::dlsym (handle, "_ZN7plindor16formatMacAddressEPKhPc"), nullptr);
}

TEST_F (PlindorLibrary, HostNameIsTheSystemsHostName)
{
    char expected[256] = {};
    // Passing one byte less than the zero-filled array leaves a terminator even if the name is
    // cut.
    ASSERT_EQ (::gethostname (expected, sizeof (expected) - 1), 0);

    GuardedBuffer out (256);
    EXPECT_EQ (bind<IntTextFunction> ("get_host_name") (out.data()), 1);
    EXPECT_EQ (out.text(), expected);
    EXPECT_TRUE (out.intact());
}

TEST_F (PlindorLibrary, MacAddressOfTheFirstNonLoopbackAdapter)
{
    const auto expected = firstAdapterAddressFromSysfs();
    // 18 bytes fit the 17 characters of six hex pairs plus the terminator.
    GuardedBuffer out (18);
    const int result = bind<IntTextFunction> ("get_primary_mac_address") (out.data());

    // The export returns 1 exactly when sysfs names a qualifying adapter, and otherwise 0 with
    // empty text.
    EXPECT_EQ (result, expected.empty() ? 0 : 1);
    EXPECT_EQ (out.text(), expected);
    EXPECT_TRUE (out.intact());
}

TEST_F (PlindorLibrary, OsDescriptionNamesTheKernel)
{
    utsname system {};
    ASSERT_EQ (::uname (&system), 0);

    GuardedBuffer out (256);
    EXPECT_TRUE (bind<BoolTextFunction> ("GetOSDisplayString") (out.data()));
    // Only the "(kernel <release>)" part is checked, with the release taken from uname; the rest
    // of the text is not compared.
    EXPECT_NE (out.text().find (std::string ("(kernel ") + system.release + ")"), std::string::npos) << out.text();
    EXPECT_TRUE (out.intact());
}

TEST_F (PlindorLibrary, ProxiesFromTheEnvironment)
{
    auto getDefault = bind<BoolTextFunction> ("get_default_proxy");
    auto getUser = bind<BoolTextFunction> ("get_ie_proxy");
    GuardedBuffer out (256);

    // SetUp cleared every proxy variable, so both exports fail and write "ERROR".
    EXPECT_FALSE (getDefault (out.data()));
    EXPECT_EQ (out.text(), "ERROR");
    EXPECT_FALSE (getUser (out.data()));
    EXPECT_EQ (out.text(), "ERROR");

    ::setenv ("http_proxy", "proxy.example:3128", 1);
    ::setenv ("https_proxy", "secure.example:8443", 1);
    // The default proxy is the http value; the user list names both schemes as
    // "http=...;https=..." because the two values differ.
    EXPECT_TRUE (getDefault (out.data()));
    EXPECT_EQ (out.text(), "proxy.example:3128");
    EXPECT_TRUE (getUser (out.data()));
    EXPECT_EQ (out.text(), "http=proxy.example:3128;https=secure.example:8443");

    ::setenv ("http_proxy", std::string (300, 'p').c_str(), 1);
    EXPECT_FALSE (getDefault (out.data()));
    EXPECT_EQ (out.text(), "ERROR");
    EXPECT_TRUE (out.intact());
}

TEST_F (PlindorLibrary, FileVersionFromAVersionResource)
{
    // Default options give the version words 0x000A0000 and 0x4A610001; split into 16-bit halves
    // these are 10, 0, 19041 and 1.
    const auto path = writeFile ("versioned.dll", plindor::test::buildPeImage ({}));
    EXPECT_EQ (fileVersion (utf16 (path)), std::make_pair (true, std::string ("10.0.19041.1")));

    plindor::test::PeImageOptions widest;
    widest.fileVersionMs = widest.fileVersionLs = 0xFFFFFFFF;
    const auto widestPath = writeFile ("widest.dll", plindor::test::buildPeImage (widest));
    // Each 16-bit half of 0xFFFFFFFF is 65535, and "65535.65535.65535.65535" is cut to the first
    // 15 characters.
    EXPECT_EQ (fileVersion (utf16 (widestPath)), std::make_pair (true, std::string ("65535.65535.655")));
}

TEST_F (PlindorLibrary, FileVersionOfANonAsciiPath)
{
    const auto folder = tempFolder.u16string();
    // The name holds characters that need two and three UTF-8 bytes; the path reaches the export
    // in UTF-16 unchanged rather than through utf16().
    const auto path = folder + u"/v\u00E9rsion-\u4E2D.dll";
    const auto bytes = plindor::test::buildPeImage ({});
    // std::filesystem::path converts the u16string into the narrow encoding used for the file
    // name.
    std::ofstream (std::filesystem::path (path), std::ios::binary).write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));

    EXPECT_EQ (fileVersion (path), std::make_pair (true, std::string ("10.0.19041.1")));
}

TEST_F (PlindorLibrary, FilesWithoutVersionGiveEmptyTextAndFalse)
{
    plindor::test::PeImageOptions unversioned;
    unversioned.withVersionResource = false;
    const auto fifo = (tempFolder / "fifo").string();
    // A FIFO with no writer: the test only finishes if the export returns for it instead of
    // waiting to read.
    ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);

    // A PE image without a version resource, a file that is not PE, a missing path, a directory
    // and the FIFO.
    const std::string paths[] = {
        writeFile ("unversioned.dll", plindor::test::buildPeImage (unversioned)),
        writeFile ("notes.txt", { 'n', 'o', 't', 'e', 's' }),
        (tempFolder / "missing.dll").string(),
        tempFolder.string(),
        fifo,
    };

    for (const auto& path : paths)
        EXPECT_EQ (fileVersion (utf16 (path)), std::make_pair (false, std::string())) << path;

    // An unpaired high surrogate, which cannot be converted to UTF-8.
    const char16_t loneSurrogate[] = { u'/', 0xD800, 0 };
    EXPECT_EQ (fileVersion (loneSurrogate), std::make_pair (false, std::string()));
}

TEST_F (PlindorLibrary, FileVersionOfTheWindowsBuild)
{
    const std::string dll = PLINDOR_DLL_PATH;
    // PLINDOR_DLL_PATH may be defined empty where there is no Windows build.
    if (dll.empty() || ! std::filesystem::exists (dll))
        GTEST_SKIP() << "Plindor.dll is not built here";

    EXPECT_EQ (fileVersion (utf16 (dll)), std::make_pair (true, std::string (PLINDOR_DLL_VERSION)));
}

TEST_F (PlindorLibrary, Placeholders)
{
    EXPECT_EQ (bind<IntFunction> ("fnPlindor") (), 42);
    // nPlindor is bound as the address of an int, so bind's result is dereferenced directly.
    EXPECT_EQ (*bind<const int*> ("nPlindor"), 0);

    char object = 0, source = 0;
    bind<ConstructFunction> ("_ZN8CPlindorC1Ev") (&object);
    // Both assignment operators return their left operand, which is checked by address.
    EXPECT_EQ (bind<AssignFunction> ("_ZN8CPlindoraSERKS_") (&object, &source), &object);
    EXPECT_EQ (bind<AssignFunction> ("_ZN8CPlindoraSEOS_") (&object, &source), &object);
}

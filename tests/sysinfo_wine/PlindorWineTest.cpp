// Loads Plindor.dll the way its callers do (LoadLibrary, GetProcAddress by name) and checks each
// export against what the Windows calls beneath it answer directly.
// usage: PlindorWineTest <path of Plindor.dll> <expected host name> <expected DLL file version>
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include "GuardedBuffer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
    using plindor::test::GuardedBuffer;

    int failures = 0;

    // Prints one line per check and counts failures; main's exit code is decided by that count.
    void check (bool condition, const char* what, const std::string& detail = {})
    {
        std::printf ("%s %s%s%s\n", condition ? "ok  " : "FAIL", what, detail.empty() ? "" : ": ", detail.c_str());

        if (! condition)
            ++failures;
    }

    using IntTextFunction = int (*) (char*);
    using BoolTextFunction = bool (*) (char*);
    using FileVersionFunction = bool (*) (const wchar_t*, char*);
    using IntFunction = int (*) ();
    using ObjectFunction = void* (*) (void*);
    using AssignFunction = void* (*) (void*, const void*);

    // Looks an export up by its exact name and records a failure when it is missing; the returned
    // pointer is then null.
    template <typename Function>
    Function bind (HMODULE library, const char* name)
    {
        auto address = reinterpret_cast<Function> (reinterpret_cast<void*> (::GetProcAddress (library, name)));
        check (address != nullptr, "export is bound", name);
        return address;
    }

    bool isUpperHex (char c)   { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

    // Accepts only the form of six pairs of uppercase hex digits separated by colons: 17
    // characters, with a colon where i % 3 == 2 (positions 2, 5, 8, 11, 14).
    bool looksLikeMacAddress (const std::string& text)
    {
        if (text.size() != 17)
            return false;

        for (std::size_t i = 0; i < text.size(); ++i)
            if (i % 3 == 2 ? text[i] != ':' : ! isUpperHex (text[i]))
                return false;

        return true;
    }

    // Asks Winsock directly, for comparison with the DLL's answer; an empty string comes back when
    // Winsock cannot start.
    std::string systemHostName()
    {
        WSADATA data;
        char name[256] = {};

        if (::WSAStartup (MAKEWORD (2, 2), &data) != 0)
            return {};

        ::gethostname (name, sizeof (name) - 1);
        ::WSACleanup();
        return name;
    }

    // The first adapter's address as GetAdaptersInfo lists it, "" when it lists none.
    std::string systemFirstAdapterAddress()
    {
        // The first call only reports the size needed. The storage gets one extra adapter record
        // on top, so the buffer is large enough for at least one record even when that size comes
        // back as 0.
        ULONG size = 0;
        ::GetAdaptersInfo (nullptr, &size);
        std::string storage (size + sizeof (IP_ADAPTER_INFO), '\0');
        auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*> (&storage[0]);
        size = static_cast<ULONG> (storage.size());

        // Any error, including having no adapters, gives an empty string, which main reads as "no
        // adapters".
        if (::GetAdaptersInfo (adapters, &size) != NO_ERROR)
            return {};

        char text[32];
        std::snprintf (text, sizeof (text), "%02X:%02X:%02X:%02X:%02X:%02X", adapters->Address[0], adapters->Address[1],
                       adapters->Address[2], adapters->Address[3], adapters->Address[4], adapters->Address[5]);
        return text;
    }

    std::string systemFileVersion (const std::wstring& path)
    {
        DWORD handle = 0;
        auto size = ::GetFileVersionInfoSizeW (path.c_str(), &handle);
        std::string block (size, '\0');
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;

        // Any failure (no version resource, unreadable file, empty fixed info) gives an empty
        // string.
        if (size == 0 || ! ::GetFileVersionInfoW (path.c_str(), handle, size, &block[0])
            || ! ::VerQueryValueW (&block[0], L"\\", reinterpret_cast<void**> (&fixed), &length) || length == 0)
            return {};

        char text[64];
        std::snprintf (text, sizeof (text), "%d.%d.%d.%d", HIWORD (fixed->dwFileVersionMS), LOWORD (fixed->dwFileVersionMS),
                       HIWORD (fixed->dwFileVersionLS), LOWORD (fixed->dwFileVersionLS));
        // Cut to 15 characters because the DLL's output buffer in main is 16 bytes with its
        // terminator; for example "10.0.19041.1234" is exactly 15 characters.
        return std::string (text).substr (0, 15);
    }

    std::wstring widen (const char* text)
    {
        std::wstring wide (std::strlen (text) + 1, L'\0');
        // With a length of -1 the conversion includes the terminator in its count, so one is taken
        // off; a failed conversion leaves an empty string.
        auto length = ::MultiByteToWideChar (CP_UTF8, 0, text, -1, &wide[0], static_cast<int> (wide.size()));
        wide.resize (length > 0 ? static_cast<std::size_t> (length - 1) : 0);
        return wide;
    }

    std::wstring systemDirectoryFile (const wchar_t* name)
    {
        wchar_t folder[MAX_PATH] = {};
        ::GetSystemDirectoryW (folder, MAX_PATH);
        return std::wstring (folder) + L"\\" + name;
    }

    std::wstring ownProgramPath()
    {
        wchar_t path[MAX_PATH] = {};
        ::GetModuleFileNameW (nullptr, path, MAX_PATH);
        return path;
    }
} // namespace

int main (int argc, char** argv)
{
    // Exit code 2 separates wrong usage from test failures, which exit with 1.
    if (argc < 4)
    {
        std::printf ("usage: PlindorWineTest <Plindor.dll> <expected host name> <expected DLL version>\n");
        return 2;
    }

    const std::wstring dllPath = widen (argv[1]);
    HMODULE library = ::LoadLibraryW (dllPath.c_str());
    check (library != nullptr, "LoadLibrary", argv[1]);

    if (library == nullptr)
        return 1;

    auto getHostName = bind<IntTextFunction> (library, "get_host_name");
    auto getMac = bind<IntTextFunction> (library, "get_primary_mac_address");
    auto getOs = bind<BoolTextFunction> (library, "GetOSDisplayString");
    auto getDefaultProxy = bind<BoolTextFunction> (library, "get_default_proxy");
    auto getIeProxy = bind<BoolTextFunction> (library, "get_ie_proxy");
    auto getFileVersion = bind<FileVersionFunction> (library, "get_file_version");
    auto fnPlindor = bind<IntFunction> (library, "fnPlindor");
    auto construct = bind<ObjectFunction> (library, "??0CPlindor@@QEAA@XZ");
    auto copyAssign = bind<AssignFunction> (library, "??4CPlindor@@QEAAAEAV0@AEBV0@@Z");
    auto moveAssign = bind<AssignFunction> (library, "??4CPlindor@@QEAAAEAV0@$$QEAV0@@Z");
    auto nPlindor = bind<const int*> (library, "?nPlindor@@3HA");

    // Stops before any call, since a missing export would leave a null function pointer.
    if (failures != 0)
        return 1;

    {
        GuardedBuffer out (256);
        const int result = getHostName (out.data());
        check (result == 1, "get_host_name returns 1");
        // argv[2] is the name expected from outside the Windows layer; the next check compares
        // with what Winsock answers inside it.
        check (out.text() == argv[2], "get_host_name equals the Linux host name", out.text() + " / " + argv[2]);
        check (out.text() == systemHostName(), "get_host_name equals Winsock's host name");
        check (out.intact(), "get_host_name stays inside 256 bytes");
    }

    {
        GuardedBuffer out (18);
        const int result = getMac (out.data());
        const auto expected = systemFirstAdapterAddress();

        // Without adapters the DLL is expected to report 0 and write an empty string; otherwise
        // its answer must match the first adapter that GetAdaptersInfo lists.
        if (expected.empty())
        {
            check (result == 0 && out.text().empty(), "get_primary_mac_address without adapters: 0 and \"\"");
        }
        else
        {
            check (result == 1, "get_primary_mac_address returns 1");
            check (looksLikeMacAddress (out.text()), "get_primary_mac_address format", out.text());
            check (out.text() == expected, "get_primary_mac_address equals the first adapter", out.text() + " / " + expected);
        }

        check (out.intact(), "get_primary_mac_address stays inside 18 bytes");
    }

    {
        GuardedBuffer out (256);
        const bool result = getOs (out.data());
        OSVERSIONINFOW version {};
        version.dwOSVersionInfoSize = sizeof (version);
        ::GetVersionExW (&version);
        // The build number is taken from GetVersionExW, and the DLL's display text must contain it
        // in the form " (build N)".
        const auto build = " (build " + std::to_string (version.dwBuildNumber) + ")";

        check (result, "GetOSDisplayString returns true");
        check (out.text().rfind ("Microsoft ", 0) == 0, "GetOSDisplayString starts with \"Microsoft \"", out.text());
        check (out.text().find (build) != std::string::npos, "GetOSDisplayString names the build", build);
        check (out.intact(), "GetOSDisplayString stays inside 256 bytes");
    }

    for (auto proxy : { std::make_pair ("get_default_proxy", getDefaultProxy), std::make_pair ("get_ie_proxy", getIeProxy) })
    {
        GuardedBuffer out (256);
        const bool result = proxy.second (out.data());
        // These checks expect an environment with no proxy configured, where both functions fail
        // and write the text "ERROR".
        check (! result && out.text() == "ERROR", (std::string (proxy.first) + " without a proxy: \"ERROR\" and false").c_str(), out.text());
        check (out.intact(), (std::string (proxy.first) + " stays inside 256 bytes").c_str());
    }

    {
        const auto kernel32 = systemDirectoryFile (L"kernel32.dll");
        // kernel32.dll is a file whose version resource should always be present, so an empty
        // expected value counts as a failure too.
        const auto expected = systemFileVersion (kernel32);
        GuardedBuffer out (16);
        const bool result = getFileVersion (kernel32.c_str(), out.data());
        check (result && ! expected.empty(), "get_file_version of kernel32.dll returns true");
        check (out.text() == expected, "get_file_version of kernel32.dll equals the version resource", out.text() + " / " + expected);
        check (out.intact(), "get_file_version stays inside 16 bytes");
    }

    {
        GuardedBuffer out (16);
        const bool result = getFileVersion (dllPath.c_str(), out.data());
        // argv[3] is the version that Plindor.dll itself is expected to carry.
        check (result && out.text() == argv[3], "get_file_version of Plindor.dll", out.text() + " / " + argv[3]);
    }

    for (const auto& path : { ownProgramPath(), systemDirectoryFile (L"no-such-file.dll") })
    {
        GuardedBuffer out (16);
        // Filling the buffer with 'x' first means an empty text afterwards proves the function
        // wrote the terminator itself rather than leaving zeroed memory.
        std::memset (out.data(), 'x', 16);
        const bool result = getFileVersion (path.c_str(), out.data());
        check (! result && out.text().empty(), "get_file_version of a file without version: \"\" and false");
    }

    check (fnPlindor() == 42, "fnPlindor returns 42");
    check (*nPlindor == 0, "nPlindor is 0");

    {
        char object = 0, source = 0;
        // Only the returned pointer is compared; each entry point is expected to hand back the
        // object it was given.
        check (construct (&object) == &object, "CPlindor constructor returns the object");
        check (copyAssign (&object, &source) == &object, "CPlindor copy assignment returns the object");
        check (moveAssign (&object, &source) == &object, "CPlindor move assignment returns the object");
    }

    ::FreeLibrary (library);
    // The summary line and the exit code both come from the same failure count, so a run passes
    // only when every check passed.
    std::printf ("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}

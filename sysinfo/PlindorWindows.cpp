// Plindor's exports on Windows, answered by Winsock, IP Helper, WinHTTP, the version-resource
// reader and the system version and product queries.
#define PLINDOR_BUILDING 1

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <winhttp.h>

#include "Plindor.h"

#include "BoundedText.h"
#include "OsDescription.h"
#include "TextFormats.h"
#include "VersionResourceReader.h"

#include <cstdio>
#include <cstdlib>

using namespace plindor;

// The record sizes callers and the adapter query rely on.
static_assert (sizeof (IP_ADAPTER_INFO) == 704, "one adapter record");
static_assert (sizeof (OSVERSIONINFOEXW) == 284, "the extended version record");

namespace
{
    // Looks up an export of the already loaded kernel32 at run time. A function the running system
    // lacks yields nullptr instead of being a static import.
    template <typename Function>
    Function findKernelFunction (const char* name)
    {
        auto* kernel = ::GetModuleHandleW (L"kernel32.dll");
        return kernel != nullptr ? reinterpret_cast<Function> (reinterpret_cast<void*> (::GetProcAddress (kernel, name))) : nullptr;
    }

    // Under WOW64, GetNativeSystemInfo reports the machine's architecture, not the process's.
    // Where it is missing, GetSystemInfo answers instead.
    std::uint16_t nativeProcessorArchitecture()
    {
        using NativeSystemInfo = void (WINAPI*) (LPSYSTEM_INFO);
        SYSTEM_INFO info {};

        if (auto native = findKernelFunction<NativeSystemInfo> ("GetNativeSystemInfo"))
            native (&info);
        else
            ::GetSystemInfo (&info);

        return info.wProcessorArchitecture;
    }

    // WinHTTP hands out these strings allocated with GlobalAlloc, and the caller frees them. Null
    // fields are skipped.
    void releaseGlobal (LPWSTR text)
    {
        if (text != nullptr)
            ::GlobalFree (text);
    }

    // The structures start zeroed and the query results go unchecked. So a null list means no
    // proxy is configured or the query failed, and both report "ERROR".
    bool writeProxyOrError (LPCWSTR list, char* out)
    {
        if (list == nullptr)
        {
            writeProxyError (out);
            return false;
        }

        return writeProxyList (reinterpret_cast<const char16_t*> (list), out);
    }

    // The service-pack text as UTF-8; szCSDVersion holds at most 128 UTF-16 units, which take at
    // most 384 bytes, so the whole text converts and is shortened afterwards.
    void servicePackAsUtf8 (const WCHAR* servicePack, char (&utf8)[400])
    {
        utf8[0] = 0;

        // An empty service pack skips the conversion. A failed conversion may have written part of
        // the buffer, so the buffer is reset to "".
        if (servicePack[0] != 0
            && ::WideCharToMultiByte (CP_UTF8, 0, servicePack, -1, utf8, sizeof (utf8), nullptr, nullptr) == 0)
            utf8[0] = 0;
    }
} // namespace

extern "C"
{

int get_host_name (char* out)
{
    char name[hostNameCapacity] = {};
    WSADATA data;

    // Winsock must be started before gethostname. Each path after a successful start calls
    // WSACleanup exactly once.
    if (auto result = ::WSAStartup (MAKEWORD (2, 2), &data); result != 0)
    {
        writeStartupFailure (result, out);
        return 0;
    }

    if (auto result = ::gethostname (name, sizeof (name)); result != 0)
    {
        writeHostNameFailure (result, out);
        ::WSACleanup();
        return 0;
    }

    // Puts a terminator in the last byte, whatever gethostname left there.
    name[sizeof (name) - 1] = 0;
    writeHostName (name, out);
    ::WSACleanup();
    return 1;
}

int get_primary_mac_address (char* out)
{
    out[0] = 0;

    static const char* const allocationFailure = "Error allocating memory needed to call GetAdaptersinfo\n";
    // The first call has room for one adapter. ERROR_BUFFER_OVERFLOW sets size to what is needed,
    // so the buffer is allocated once more and the query repeated. Only the first adapter's
    // address is formatted.
    ULONG size = sizeof (IP_ADAPTER_INFO);
    auto* adapters = static_cast<IP_ADAPTER_INFO*> (std::malloc (size));

    if (adapters == nullptr)
    {
        std::printf ("%s", allocationFailure);
        return 0;
    }

    if (::GetAdaptersInfo (adapters, &size) == ERROR_BUFFER_OVERFLOW)
    {
        std::free (adapters);
        adapters = static_cast<IP_ADAPTER_INFO*> (std::malloc (size));

        if (adapters == nullptr)
        {
            std::printf ("%s", allocationFailure);
            return 0;
        }
    }

    // Any other error, such as there being no adapters, returns 0 and leaves out empty.
    if (::GetAdaptersInfo (adapters, &size) != NO_ERROR)
    {
        std::free (adapters);
        return 0;
    }

    formatMacAddress (adapters->Address, out);
    std::free (adapters);
    return 1;
}

bool GetOSDisplayString (char* out)
{
    OSVERSIONINFOEXW version {};
    version.dwOSVersionInfoSize = sizeof (version);

    // dwOSVersionInfoSize carries the extended size, so the suite mask and product type get filled
    // in too. A failure writes "Failed" yet returns true.
    if (! ::GetVersionExW (reinterpret_cast<OSVERSIONINFOW*> (&version)))
    {
        copyBounded (out, osDisplayCapacity, "Failed");
        return true;
    }

    char servicePack[400];
    servicePackAsUtf8 (version.szCSDVersion, servicePack);

    OsVersionRecord record;
    record.majorVersion = version.dwMajorVersion;
    record.minorVersion = version.dwMinorVersion;
    record.buildNumber = version.dwBuildNumber;
    record.platformId = version.dwPlatformId;
    record.suiteMask = version.wSuiteMask;
    record.productType = version.wProductType;
    record.processorArchitecture = nativeProcessorArchitecture();
    // The record points into the local servicePack buffer. That is valid because describeWindows
    // finishes before this function returns.
    record.servicePack = servicePack;

    // Only the branches that print these ask for them.
    if (record.majorVersion == 5 && record.minorVersion == 2)
        record.serverR2 = ::GetSystemMetrics (SM_SERVERR2) != 0;

    if (record.majorVersion == 6)
    {
        using ProductInfo = BOOL (WINAPI*) (DWORD, DWORD, DWORD, DWORD, PDWORD);

        if (auto productInfo = findKernelFunction<ProductInfo> ("GetProductInfo"))
        {
            DWORD type = 0;
            // The return value is not checked. type stays 0 when the call fails, and
            // editionForProductType maps 0 to "".
            productInfo (version.dwMajorVersion, version.dwMinorVersion, 0, 0, &type);
            record.productInfoAvailable = true;
            record.productInfoType = type;
        }
    }

    return describeWindows (record, out, osDisplayCapacity);
}

bool get_default_proxy (char* out)
{
    WINHTTP_PROXY_INFO info {};
    ::WinHttpGetDefaultProxyConfiguration (&info);

    // The strings are freed after the copy, whatever writeProxyOrError returned.
    const bool written = writeProxyOrError (info.lpszProxy, out);
    releaseGlobal (info.lpszProxy);
    releaseGlobal (info.lpszProxyBypass);
    return written;
}

bool get_ie_proxy (char* out)
{
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config {};
    ::WinHttpGetIEProxyConfigForCurrentUser (&config);

    const bool written = writeProxyOrError (config.lpszProxy, out);
    // All three strings are freed, including the auto-config URL that is never read.
    releaseGlobal (config.lpszAutoConfigUrl);
    releaseGlobal (config.lpszProxy);
    releaseGlobal (config.lpszProxyBypass);
    return written;
}

bool get_file_version (const wchar_t* path, char* out)
{
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW (path, &handle);
    out[0] = 0;

    // A size of 0 means the file has no version resource or could not be read. out is already
    // empty by then.
    if (size == 0)
        return false;

    void* block = std::malloc (size);
    if (block == nullptr)
        return false;

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    bool found = false;

    // A record shorter than VS_FIXEDFILEINFO would be read past its end.
    if (::GetFileVersionInfoW (path, handle, size, block)
        && ::VerQueryValueW (block, L"\\", reinterpret_cast<void**> (&fixed), &length)
        && length >= sizeof (VS_FIXEDFILEINFO)
        && fixed->dwSignature == fixedFileInfoSignature)
    {
        // The fixed record passed the length and signature checks, so both version halves are
        // complete.
        formatFileVersion (fixed->dwFileVersionMS, fixed->dwFileVersionLS, out);
        found = true;
    }

    std::free (block);
    return found;
}

int fnPlindor (void)
{
    return 42;
}

// The exported constructor, copy assignment and move assignment of the placeholder class share
// this body: each takes the object in the first argument register and hands it back.
void* plindorReturnObject (void* object, const void*)
{
    return object;
}

BOOL WINAPI DllMain (HINSTANCE, DWORD, LPVOID)
{
    // Does nothing for any reason it is called with, and always allows the load.
    return TRUE;
}

} // extern "C"

int nPlindor = 0;

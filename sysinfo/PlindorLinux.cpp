// Plindor's exports answered from Linux sources; see README.md for what each one reports.
#include "Plindor.h"

#include "BoundedText.h"
#include "LinuxOsDescription.h"
#include "ProxyEnvironment.h"
#include "TextFormats.h"
#include "Utf16Text.h"
#include "VersionResourceReader.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace plindor;

namespace
{
    // Serves ByteSource reads from an open descriptor with pread, so every read names its own
    // offset and never moves the descriptor's position. The descriptor stays open here; the caller
    // closes it.
    class FileByteSource : public ByteSource
    {
    public:
        explicit FileByteSource (int fileDescriptor) : fd (fileDescriptor) {}

        bool read (std::uint64_t offset, void* dest, std::size_t size) const override
        {
            auto* bytes = static_cast<char*> (dest);

            while (size > 0)
            {
                auto got = ::pread (fd, bytes, size, static_cast<off_t> (offset));

                // An interrupted read is retried. A return of 0 means the file ended before size
                // bytes, which fails like an error. A partial read continues from where it
                // stopped.
                if (got < 0 && errno == EINTR)
                    continue;

                if (got <= 0)
                    return false;

                bytes += got;
                offset += static_cast<std::uint64_t> (got);
                size -= static_cast<std::size_t> (got);
            }

            return true;
        }

    private:
        int fd;
    };

    // The first of the two paths that opens wins. When neither opens, the result is "", and
    // describeLinux then falls back to the kernel name.
    std::string readOsRelease()
    {
        for (auto* path : { "/etc/os-release", "/usr/lib/os-release" })
        {
            std::ifstream file (path);

            if (file)
            {
                std::ostringstream text;
                text << file.rdbuf();
                return text.str();
            }
        }

        return {};
    }

    // A six-byte hardware address that is set. Tunnels report their endpoints here (four or
    // sixteen bytes) and tun or WireGuard devices none; neither is an adapter's MAC address.
    bool isMacAddress (const sockaddr_ll& link)
    {
        if (link.sll_halen != 6)
            return false;

        // A six-byte address made only of zeros counts as not set.
        for (int i = 0; i < 6; ++i)
            if (link.sll_addr[i] != 0)
                return true;

        return false;
    }

    const char* environmentLookup (const char* name)
    {
        return std::getenv (name);
    }

    // An empty list, meaning no variable was set, becomes "ERROR" with false. writeProxyList may
    // still refuse a non-empty list.
    bool writeProxyOrError (const std::string& list, char* out)
    {
        if (list.empty())
        {
            writeProxyError (out);
            return false;
        }

        return writeProxyList (list.c_str(), out);
    }
} // namespace

extern "C"
{

PLINDOR_API int get_host_name (char* out)
{
    // The buffer starts zeroed and gethostname gets one byte less than its size. So the last byte
    // stays 0 even when the name is cut without a terminator.
    char name[hostNameCapacity] = {};

    if (auto result = ::gethostname (name, sizeof (name) - 1); result != 0)
    {
        writeHostNameFailure (result, out);
        return 0;
    }

    writeHostName (name, out);
    return 1;
}

PLINDOR_API int get_primary_mac_address (char* out)
{
    // out is emptied first, so the caller sees "" when getifaddrs fails or no address qualifies.
    out[0] = 0;

    ifaddrs* interfaces = nullptr;
    if (::getifaddrs (&interfaces) != 0)
        return 0;

    int found = 0;

    // The packet-family entries come in interface-index order, as Windows lists its adapters.
    for (auto* entry = interfaces; entry != nullptr && found == 0; entry = entry->ifa_next)
    {
        // Entries with no address, entries of any other family and loopback interfaces are
        // skipped. The loop stops at the first entry that passes isMacAddress.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;

        const auto* link = reinterpret_cast<const sockaddr_ll*> (entry->ifa_addr);

        if (isMacAddress (*link))
        {
            formatMacAddress (link->sll_addr, out);
            found = 1;
        }
    }

    ::freeifaddrs (interfaces);
    return found;
}

PLINDOR_API bool GetOSDisplayString (char* out)
{
    utsname system {};

    // A uname failure writes "Failed" but still returns true, as the success path does.
    if (::uname (&system) != 0)
    {
        copyBounded (out, osDisplayCapacity, "Failed");
        return true;
    }

    describeLinux (distributionNameFromOsRelease (readOsRelease()), system.sysname, system.release, system.machine, out, osDisplayCapacity);
    return true;
}

PLINDOR_API bool get_default_proxy (char* out)
{
    return writeProxyOrError (defaultProxyFromEnvironment (environmentLookup), out);
}

PLINDOR_API bool get_ie_proxy (char* out)
{
    return writeProxyOrError (userProxyListFromEnvironment (environmentLookup), out);
}

PLINDOR_API bool get_file_version (const PlindorPathChar* path, char* out)
{
    // out is emptied first, so it holds "" on every false return.
    out[0] = 0;

    std::string utf8Path;
    // A null path, or UTF-16 text that cannot be converted, fails before anything is opened.
    if (path == nullptr || ! utf16ToUtf8 (path, utf8Path))
        return false;

    // Non-blocking, and only regular files: a FIFO or device named by the caller must not hang
    // or feed the reader.
    const int fd = ::open (utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;

    struct stat status {};
    if (::fstat (fd, &status) != 0 || ! S_ISREG (status.st_mode))
    {
        ::close (fd);
        return false;
    }

    FixedFileVersion version;
    // The descriptor is closed whether or not a version was found.
    const bool found = readFixedFileVersion (FileByteSource (fd), version);
    ::close (fd);

    if (! found)
        return false;

    formatFileVersion (version.fileVersionMs, version.fileVersionLs, out);
    return true;
}

PLINDOR_API int fnPlindor (void)
{
    return 42;
}

} // extern "C"

PLINDOR_API int nPlindor = 0;

// Both assignments copy nothing and return the left-hand object.
CPlindor::CPlindor() = default;
CPlindor& CPlindor::operator= (const CPlindor&) { return *this; }
CPlindor& CPlindor::operator= (CPlindor&&)      { return *this; }

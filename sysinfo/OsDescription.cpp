/*
 * Composes a Windows description from an OsVersionRecord without calling Windows itself.
 * describeWindows rejects records that are not NT or are older than major 5. It then writes
 * "Microsoft ", a product name and edition chosen from the version numbers, product type, suite
 * bits and processor architecture, and the service pack cut to maxServicePackBytes. Next come the
 * build number and, from major version 6 on, the bitness. Every piece goes through appendBounded,
 * so the text stays within capacity.
 */
#include "OsDescription.h"

#include "BoundedText.h"

#include <cstring>

namespace plindor
{

// Several product types share one text; for example, 4 and 10 both give "Enterprise Edition".
// Types not listed, including 0, which the record holds when GetProductInfo failed, give "".
const char* editionForProductType (std::uint32_t productType)
{
    switch (productType)
    {
        case 1:  return "Ultimate Edition";
        case 2:  return "Home Basic Edition";
        case 3:  return "Home Premium Edition";
        case 4:  return "Enterprise Edition";
        case 6:  return "Business Edition";
        case 7:  return "Standard Edition";
        case 8:  return "Datacenter Edition";
        case 9:  return "Small Business Server";
        case 10: return "Enterprise Edition";
        case 11: return "Starter Edition";
        case 12: return "Datacenter Edition (core installation)";
        case 13: return "Standard Edition (core installation)";
        case 14: return "Enterprise Edition (core installation)";
        case 15: return "Enterprise Edition for Itanium-based Systems";
        case 17: return "Web Server Edition";
        case 18: return "Cluster Server Edition";
        case 25: return "Small Business Server Premium Edition";
        case 48: return "Professional";
        default: return "";
    }
}

namespace
{
    bool hasSuite (const OsVersionRecord& r, std::uint16_t bit)   { return (r.suiteMask & bit) != 0; }
    bool isWorkstation (const OsVersionRecord& r)                 { return r.productType == osconst::workstation; }

    // Major version 6. Minor 0 gives Vista or Server 2008. Minors 1 and 2 give Windows 7 or 8 for
    // a workstation, and "Windows Server 2008 R2 " for any other product type. Other minors give
    // nothing. Each name ends in a space because the edition text follows it.
    const char* vistaLineProductName (const OsVersionRecord& r)
    {
        if (r.minorVersion == 0)
            return isWorkstation (r) ? "Windows Vista " : "Windows Server 2008 ";

        if (r.minorVersion == 1 || r.minorVersion == 2)
        {
            if (! isWorkstation (r))
                return "Windows Server 2008 R2 ";

            return r.minorVersion == 1 ? "Windows 7 " : "Windows 8 ";
        }

        return "";
    }

    // The checks run in priority order: the R2 metric outranks the storage and home server suites.
    // An x64 workstation at 5.2 is XP Professional x64. The names ending in ", " precede the
    // edition text that appendNt5Names adds for non-workstations.
    const char* server2003ProductName (const OsVersionRecord& r)
    {
        if (r.serverR2)                                      return "Windows Server 2003 R2, ";
        if (hasSuite (r, osconst::suiteStorageServer))       return "Windows Storage Server 2003";
        if (hasSuite (r, osconst::suiteHomeServer))          return "Windows Home Server";
        if (isWorkstation (r) && r.processorArchitecture == osconst::processorAmd64)
            return "Windows XP Professional x64 Edition";

        return "Windows Server 2003, ";
    }

    // The Itanium and x64 checks come before the generic suite checks. So an x64 record with the
    // datacenter bit gives "Datacenter x64 Edition", while on x86 the compute-cluster bit outranks
    // datacenter. Itanium with neither bit adds "". x86 with no known bit gives "Standard
    // Edition".
    const char* server2003Edition (const OsVersionRecord& r)
    {
        if (r.processorArchitecture == osconst::processorIa64)
        {
            if (hasSuite (r, osconst::suiteDatacenter))  return "Datacenter Edition for Itanium-based Systems";
            if (hasSuite (r, osconst::suiteEnterprise))  return "Enterprise Edition for Itanium-based Systems";
            return "";
        }

        if (r.processorArchitecture == osconst::processorAmd64)
        {
            if (hasSuite (r, osconst::suiteDatacenter))  return "Datacenter x64 Edition";
            if (hasSuite (r, osconst::suiteEnterprise))  return "Enterprise x64 Edition";
            return "Standard x64 Edition";
        }

        if (hasSuite (r, osconst::suiteComputeServer))   return "Compute Cluster Edition";
        if (hasSuite (r, osconst::suiteDatacenter))      return "Datacenter Edition";
        if (hasSuite (r, osconst::suiteEnterprise))      return "Enterprise Edition";
        if (hasSuite (r, osconst::suiteBlade))           return "Web Edition";
        return "Standard Edition";
    }

    // Minor versions above 2 append nothing here, so only the service pack, build and bitness
    // follow "Microsoft ".
    void appendNt5Names (const OsVersionRecord& r, char* out, std::size_t capacity)
    {
        if (r.minorVersion == 2)
        {
            appendBounded (out, capacity, server2003ProductName (r));

            if (! isWorkstation (r))
                appendBounded (out, capacity, server2003Edition (r));
        }
        else if (r.minorVersion == 1)
        {
            appendBounded (out, capacity, "Windows XP ");
            appendBounded (out, capacity, hasSuite (r, osconst::suitePersonal) ? "Home Edition" : "Professional");
        }
        else if (r.minorVersion == 0)
        {
            appendBounded (out, capacity, "Windows 2000 ");

            // The workstation test comes first, so a workstation is "Professional" whatever its
            // suite bits.
            if (isWorkstation (r))                               appendBounded (out, capacity, "Professional");
            else if (hasSuite (r, osconst::suiteDatacenter))     appendBounded (out, capacity, "Datacenter Server");
            else if (hasSuite (r, osconst::suiteEnterprise))     appendBounded (out, capacity, "Advanced Server");
            else                                                 appendBounded (out, capacity, "Server");
        }
    }

    void appendServicePack (const char* servicePack, char* out, std::size_t capacity)
    {
        if (servicePack == nullptr || servicePack[0] == 0)
            return;

        // utf8PrefixLength never returns more than maxServicePackBytes. That keeps memcpy and the
        // terminating zero inside this buffer.
        char shortened[maxServicePackBytes + 1];
        auto length = utf8PrefixLength (servicePack, maxServicePackBytes);
        std::memcpy (shortened, servicePack, length);
        shortened[length] = 0;

        appendBounded (out, capacity, " ");
        appendBounded (out, capacity, shortened);
    }
} // namespace

// Example: a 6.1 workstation with product type 48, "Service Pack 1", build 7601 and processor 9.
// The result is "Microsoft Windows 7 Professional Service Pack 1 (build 7601), 64-bit".
bool describeWindows (const OsVersionRecord& r, char* out, std::size_t capacity)
{
    // Any major version above 6 passes this test. It gets no product name but keeps the service
    // pack, build and bitness.
    if (r.platformId != osconst::platformNt || r.majorVersion <= 4)
    {
        copyBounded (out, capacity, "Unknown");
        return false;
    }

    copyBounded (out, capacity, "Microsoft ");

    if (r.majorVersion == 6)
    {
        appendBounded (out, capacity, vistaLineProductName (r));

        if (r.productInfoAvailable)
            appendBounded (out, capacity, editionForProductType (r.productInfoType));
    }
    else if (r.majorVersion == 5)
    {
        appendNt5Names (r, out, capacity);
    }

    appendServicePack (r.servicePack, out, capacity);

    char build[40];
    // The build number prints as a signed int, which stays far below the 40 bytes of build.
    formatBounded (build, sizeof (build), " (build %d)", static_cast<int> (r.buildNumber));
    appendBounded (out, capacity, build);

    // Only Intel and x64 add a bitness; Itanium and any other architecture add nothing.
    if (r.majorVersion >= 6)
    {
        if (r.processorArchitecture == osconst::processorAmd64)
            appendBounded (out, capacity, ", 64-bit");
        else if (r.processorArchitecture == osconst::processorIntel)
            appendBounded (out, capacity, ", 32-bit");
    }

    return true;
}

} // namespace plindor

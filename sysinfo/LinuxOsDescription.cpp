/*
 * Turns the key=value text of os-release and the fields from uname into one readable line.
 * distributionNameFromOsRelease scans the text line by line, unquotes each value and picks the
 * best available name. describeLinux writes that name, the kernel release and a bitness from
 * bitnessOf through the bounded writers, so an over-long result is cut instead of overrunning the
 * caller's buffer.
 */
#include "LinuxOsDescription.h"

#include "BoundedText.h"

#include <cstring>
#include <sstream>

namespace plindor
{

namespace
{
    std::string unquote (std::string value)
    {
        // Quotes are stripped only when both ends carry the same quote character, so 'abc" keeps
        // both of its quotes.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr (1, value.size() - 2);

        std::string plain;
        for (std::size_t i = 0; i < value.size(); ++i)
        {
            // A backslash is dropped and the character after it is kept as it is: a\"b becomes
            // a"b. A lone backslash at the end is kept.
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;

            plain += value[i];
        }

        return plain;
    }

    const char* bitnessOf (const char* machine)
    {
        static const char* const wide[] = { "x86_64", "aarch64", "ppc64", "ppc64le", "s390x", "riscv64", "mips64", "loongarch64", "sparc64" };
        static const char* const narrow[] = { "i386", "i486", "i586", "i686", "armv6l", "armv7l", "arm", "ppc", "s390", "mips", "riscv32" };

        for (auto* name : wide)
            if (std::strcmp (machine, name) == 0)
                return ", 64-bit";

        for (auto* name : narrow)
            if (std::strcmp (machine, name) == 0)
                return ", 32-bit";

        return "";
    }
} // namespace

std::string distributionNameFromOsRelease (const std::string& osRelease)
{
    std::string prettyName, name, version;
    std::istringstream lines (osRelease);

    for (std::string line; std::getline (lines, line);)
    {
        auto equals = line.find ('=');
        // The npos test runs first, so an empty line never reaches line[0]. Comment lines and
        // lines without '=' are skipped.
        if (equals == std::string::npos || line[0] == '#')
            continue;

        auto key = line.substr (0, equals);
        auto value = unquote (line.substr (equals + 1));

        // When a key repeats, the later line overwrites the earlier value. Other keys are ignored.
        if (key == "PRETTY_NAME")   prettyName = value;
        else if (key == "NAME")     name = value;
        else if (key == "VERSION")  version = value;
    }

    if (! prettyName.empty())
        return prettyName;

    if (! name.empty() && ! version.empty())
        return name + " " + version;

    return name;
}

void describeLinux (const std::string& distribution, const char* kernelName, const char* kernelRelease,
                    const char* machine, char* out, std::size_t capacity)
{
    // An empty distribution falls back to kernelName, giving for example "Linux (kernel 6.1.0)".
    // An unknown machine type then adds no bitness.
    copyBounded (out, capacity, distribution.empty() ? kernelName : distribution.c_str());
    appendBounded (out, capacity, " (kernel ");
    appendBounded (out, capacity, kernelRelease);
    appendBounded (out, capacity, ")");
    appendBounded (out, capacity, bitnessOf (machine));
}

} // namespace plindor

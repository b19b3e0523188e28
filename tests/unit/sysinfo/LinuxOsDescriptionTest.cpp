/*
 * Tests the Linux description helpers: distributionNameFromOsRelease pulls a name from os-release
 * text, and describeLinux joins distribution, kernel and machine into a caller's fixed-size
 * buffer.
 */
#include "LinuxOsDescription.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plindor;

TEST (LinuxOsDescription, DistributionNameFromOsRelease)
{
    // PRETTY_NAME wins when present; otherwise NAME and VERSION are joined by a space. Single
    // quotes, escaped double quotes and comment lines are handled, and text without a name, or
    // empty text, gives an empty string.
    const struct { const char* text; const char* expected; } cases[] = {
        { "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\n",
          "Debian GNU/Linux 12 (bookworm)" },
        { "NAME=Fedora Linux\nVERSION=\"39 (Workstation Edition)\"\n", "Fedora Linux 39 (Workstation Edition)" },
        { "NAME='Alpine Linux'\n", "Alpine Linux" },
        { "# comment=ignored\nPRETTY_NAME=\"Say \\\"hi\\\" OS\"\n", "Say \"hi\" OS" },
        { "ID=debian\n", "" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (distributionNameFromOsRelease (c.text), c.expected) << c.text;
}

TEST (LinuxOsDescription, DescriptionWithKernelAndBitness)
{
    // The machine picks the bitness suffix, and an unknown machine gets none. An empty
    // distribution falls back to the system name passed in.
    const struct { const char* distribution; const char* machine; const char* expected; } cases[] = {
        { "Debian GNU/Linux 12 (bookworm)", "x86_64", "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64), 64-bit" },
        { "Debian GNU/Linux 12 (bookworm)", "aarch64", "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64), 64-bit" },
        { "Debian GNU/Linux 12 (bookworm)", "i686", "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64), 32-bit" },
        { "Debian GNU/Linux 12 (bookworm)", "vax", "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)" },
        { "", "x86_64", "Linux (kernel 6.1.0-18-amd64), 64-bit" },
    };

    for (const auto& c : cases)
    {
        char out[256];
        describeLinux (c.distribution, "Linux", "6.1.0-18-amd64", c.machine, out, sizeof (out));
        EXPECT_STREQ (out, c.expected);
    }
}

TEST (LinuxOsDescription, LongNamesStayInsideTheBuffer)
{
    // Eight guard bytes sit past the 256 that are passed. A 400-character name must be cut to 255
    // characters plus the terminator, leaving out[256] unchanged.
    char out[256 + 8];
    std::memset (out, 0x5A, sizeof (out));
    describeLinux (std::string (400, 'D'), "Linux", "6.1", "x86_64", out, 256);

    EXPECT_EQ (std::strlen (out), 255u);
    EXPECT_EQ (out[256], 0x5A);
}

#pragma once

#include <cstddef>
#include <string>

namespace plindor
{

// The distribution's name from the text of /etc/os-release: PRETTY_NAME, else NAME with
// VERSION, else "" (quotes and backslash escapes removed).
std::string distributionNameFromOsRelease (const std::string& osRelease);

// "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64), 64-bit": the distribution (or the
// kernel's name when none is known), the kernel release, and the bitness of the machine type
// that uname reports (nothing for a type it does not recognise).
void describeLinux (const std::string& distribution, const char* kernelName, const char* kernelRelease,
                    const char* machine, char* out, std::size_t capacity);

} // namespace plindor

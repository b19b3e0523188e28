/*
 * Returns getpid's value converted to an unsigned 32-bit id.
 */
#include "platform/ProcessId.h"

#include <unistd.h>

juce::uint32 platform::getOwnProcessId()
{
    return (juce::uint32) ::getpid();
}

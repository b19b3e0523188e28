#pragma once

#include <string>

namespace plindor
{

// Reads one environment variable; nullptr when it is not set.
using EnvironmentLookup = const char* (*) (const char* name);

// The machine's default proxy, as a plain HTTP request would use it: the first non-empty of
// http_proxy, HTTP_PROXY, all_proxy, ALL_PROXY. "" when none is set.
std::string defaultProxyFromEnvironment (EnvironmentLookup lookup);

// The user's proxy list in WinHTTP's list form. The http proxy comes from http_proxy, else
// HTTP_PROXY; the https proxy from https_proxy, else HTTPS_PROXY. Both set and equal: the bare
// value. Both set and different: "http=<http>;https=<https>". Only one: "<scheme>=<value>".
// Neither: all_proxy, else ALL_PROXY, bare. "" when none is set. Empty variables count as unset.
std::string userProxyListFromEnvironment (EnvironmentLookup lookup);

} // namespace plindor

/*
 * Builds proxy strings from environment variables read through a caller-supplied lookup, so tests
 * can supply their own function. firstSet returns the value of the first listed name that is set
 * and non-empty, and both public functions are built from it.
 */
#include "ProxyEnvironment.h"

namespace plindor
{

namespace
{
    std::string firstSet (EnvironmentLookup lookup, std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            if (auto* value = lookup (name); value != nullptr && value[0] != 0)
                return value;

        return {};
    }
} // namespace

std::string defaultProxyFromEnvironment (EnvironmentLookup lookup)
{
    return firstSet (lookup, { "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY" });
}

std::string userProxyListFromEnvironment (EnvironmentLookup lookup)
{
    auto http = firstSet (lookup, { "http_proxy", "HTTP_PROXY" });
    auto https = firstSet (lookup, { "https_proxy", "HTTPS_PROXY" });

    // Example: http "p:3128" and https "q:3128" give "http=p:3128;https=q:3128". Two equal values
    // give just "p:3128".
    if (! http.empty() && ! https.empty())
        return http == https ? http : "http=" + http + ";https=" + https;

    if (! http.empty())
        return "http=" + http;

    if (! https.empty())
        return "https=" + https;

    return firstSet (lookup, { "all_proxy", "ALL_PROXY" });
}

} // namespace plindor

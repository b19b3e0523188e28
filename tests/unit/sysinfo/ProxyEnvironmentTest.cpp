/*
 * Checks, case by case, which environment variables defaultProxyFromEnvironment and
 * userProxyListFromEnvironment pick. Both take a lookup function instead of reading the process
 * environment. lookupFake serves values from fakeEnvironment, and each case replaces that map
 * before calling either function.
 */
#include "ProxyEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace plindor;

namespace
{
    // The environment the lookup sees; a plain function pointer reads it.
    std::map<std::string, std::string> fakeEnvironment;

    // Returns null for unset names, as getenv does; the pointer stays valid until fakeEnvironment
    // is next assigned.
    const char* lookupFake (const char* name)
    {
        auto found = fakeEnvironment.find (name);
        return found == fakeEnvironment.end() ? nullptr : found->second.c_str();
    }

    struct ProxyCase
    {
        std::map<std::string, std::string> environment;
        const char* defaultProxy;
        // An empty expected string means that no proxy is found.
        const char* userProxyList;
    };
} // namespace

TEST (ProxyEnvironment, ChoosesVariablesInDocumentedOrder)
{
    // By this table, the lowercase name wins and an empty lowercase value falls through to
    // uppercase; the default takes http, else all_proxy; the list joins differing http and https
    // values, gives one value when they are equal, and ignores no_proxy.
    const ProxyCase cases[] = {
        { {}, "", "" },
        { { { "http_proxy", "lower:1" }, { "HTTP_PROXY", "upper:2" } }, "lower:1", "http=lower:1" },
        { { { "HTTP_PROXY", "upper:2" } }, "upper:2", "http=upper:2" },
        { { { "http_proxy", "" }, { "HTTP_PROXY", "upper:2" } }, "upper:2", "http=upper:2" },
        { { { "https_proxy", "secure:3" } }, "", "https=secure:3" },
        { { { "HTTPS_PROXY", "SECURE:3" } }, "", "https=SECURE:3" },
        { { { "http_proxy", "p:8080" }, { "https_proxy", "p:8080" } }, "p:8080", "p:8080" },
        { { { "http_proxy", "plain:80" }, { "https_proxy", "secure:443" } }, "plain:80", "http=plain:80;https=secure:443" },
        { { { "all_proxy", "socks:1080" }, { "ALL_PROXY", "SOCKS:1" } }, "socks:1080", "socks:1080" },
        { { { "ALL_PROXY", "SOCKS:1" } }, "SOCKS:1", "SOCKS:1" },
        { { { "all_proxy", "socks:1080" }, { "https_proxy", "secure:443" } }, "socks:1080", "https=secure:443" },
        { { { "no_proxy", "localhost" } }, "", "" },
    };

    for (const auto& c : cases)
    {
        fakeEnvironment = c.environment;
        EXPECT_EQ (defaultProxyFromEnvironment (lookupFake), c.defaultProxy);
        EXPECT_EQ (userProxyListFromEnvironment (lookupFake), c.userProxyList);
    }
}

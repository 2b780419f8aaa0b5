// The URL handed to curl, and whether the environment names a proxy for it.
#include "update/engine/base/request_url.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "update/engine/testing/download_fixture.h"

namespace {

using update::download_testing::ScopedEnvironment;

// One URL, the string requestUrl must turn it into, and how non-ASCII characters are to be encoded
// as bytes.
struct UrlCase {
    std::string url;
    std::string expected;
    // Legacy by default, so only the one case that wants UTF-8 bytes has to name it.
    update::UrlBytes bytes = update::UrlBytes::Legacy;
};

void PrintTo(const UrlCase& c, std::ostream* out) {
    *out << c.url;
}

class RequestUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(RequestUrlTest, EncodesOnlyWhatCurlRefuses) {
    // The URL and its byte encoding go in; the whole resulting string must match.
    EXPECT_EQ(update::requestUrl(GetParam().url, GetParam().bytes), GetParam().expected);
}

// Already percent-encoded sequences, queries and fragments pass unchanged; space, tab and DEL
// become %20, %09 and %7F. In Legacy mode Chinese characters go as GBK bytes, and in Utf8 mode as
// UTF-8 bytes. The host part is left as written while the path after it is still encoded, and a
// URL without a scheme is encoded the same way.
INSTANTIATE_TEST_SUITE_P(
    Urls, RequestUrlTest,
    ::testing::Values(UrlCase{"http://h/a/b.zip?x=1#f", "http://h/a/b.zip?x=1#f"},
                      UrlCase{"http://h/my game/a b.zip", "http://h/my%20game/a%20b.zip"},
                      UrlCase{"http://h/%E6%B8%B8.zip", "http://h/%E6%B8%B8.zip"},
                      // A list in the legacy code page names its files in GBK bytes,
                      // one saved as UTF-8 in UTF-8 bytes.
                      UrlCase{"http://h/游戏.zip", "http://h/%D3%CE%CF%B7.zip"},
                      UrlCase{"http://h/游戏.zip", "http://h/%E6%B8%B8%E6%88%8F.zip",
                              update::UrlBytes::Utf8},
                      // GBK has no Hangul: that character goes as UTF-8, not as '?'.
                      UrlCase{"http://h/游한.zip", "http://h/%D3%CE%ED%95%9C.zip"},
                      UrlCase{"http://h/a\tb\x7f", "http://h/a%09b%7F"},
                      UrlCase{"http://user@游戏.cn:80/x y", "http://user@游戏.cn:80/x%20y"},
                      UrlCase{"http://h?q=a b", "http://h?q=a%20b"}, UrlCase{"h/a b", "h/a%20b"}));

// Each string is the value of one environment variable for the case; nullptr leaves it unset.
struct ProxyCase {
    const char* name;
    const char* url;
    const char* httpProxy;
    const char* httpsProxyUpper;
    const char* allProxy;
    const char* noProxy;
    // Whether proxyConfiguredFor must report a proxy for the URL.
    bool proxied;
};

void PrintTo(const ProxyCase& c, std::ostream* out) {
    *out << c.name;
}

class ProxyTest : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyTest, FollowsCurlsVariables) {
    const ProxyCase& c = GetParam();
    // Each ScopedEnvironment sets or unsets its variable for the duration of the test. Variables
    // the case does not choose are pinned as well, so the machine's own proxy settings cannot
    // change the result.
    const ScopedEnvironment http("http_proxy", c.httpProxy);
    // HTTP_PROXY is always set, yet the None case still expects no proxy: only the lower-case
    // http_proxy counts.
    const ScopedEnvironment httpUpper("HTTP_PROXY", "http://ignored:1");
    const ScopedEnvironment https("https_proxy", nullptr);
    const ScopedEnvironment httpsUpper("HTTPS_PROXY", c.httpsProxyUpper);
    const ScopedEnvironment all("all_proxy", c.allProxy);
    const ScopedEnvironment allUpper("ALL_PROXY", nullptr);
    const ScopedEnvironment no("no_proxy", c.noProxy);
    const ScopedEnvironment noUpper("NO_PROXY", nullptr);
    EXPECT_EQ(update::proxyConfiguredFor(c.url), c.proxied);
}

// http_proxy does not cover https URLs, while HTTPS_PROXY and all_proxy do. no_proxy entries are
// split on commas and spaces; they match the host regardless of case and port, and ".game.cn"
// matches a subdomain. The entry "game.cn" does not exclude game.cn.evil, and "*" excludes every
// host.
INSTANTIATE_TEST_SUITE_P(
    Environments, ProxyTest,
    ::testing::Values(ProxyCase{"None", "http://h/a", nullptr, nullptr, nullptr, nullptr, false},
                      ProxyCase{"Http", "http://h/a", "p:3128", nullptr, nullptr, nullptr, true},
                      ProxyCase{"HttpsUpperCase", "https://h/a", nullptr, "p:3128", nullptr,
                                nullptr, true},
                      ProxyCase{"HttpProxyNotForHttps", "https://h/a", "p:3128", nullptr, nullptr,
                                nullptr, false},
                      ProxyCase{"All", "https://h/a", nullptr, nullptr, "p:1080", nullptr, true},
                      ProxyCase{"NoProxyHost", "http://Dl.Game.cn:8080/a", "p:1", nullptr, nullptr,
                                "x.org, .game.cn", false},
                      ProxyCase{"NoProxyOtherHost", "http://game.cn.evil/a", "p:1", nullptr,
                                nullptr, "game.cn", true},
                      ProxyCase{"NoProxyStar", "http://h/a", "p:1", nullptr, nullptr, "*", false}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace

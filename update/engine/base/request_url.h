#pragma once

#include <string>
#include <string_view>

namespace update {

// Which bytes a URL's non-ASCII characters stand for on the wire. Windows builds
// of Update send a URL as the bytes it has in the file it came from, and the
// servers that publish updates name their files accordingly.
enum class UrlBytes {
    Legacy, // the legacy code page: the lobby client's records, and files in it
            // (or in UTF-16, which Windows hands on in the legacy code page)
    Utf8,   // UTF-8: files saved as UTF-8 with a byte-order mark
};

// The URL as it is handed to curl. Update lists may hold raw blanks and non-ASCII
// characters in paths, which curl refuses: after the host part, every non-ASCII
// character is percent-encoded as its bytes in `bytes` (a character the legacy
// code page cannot hold, as UTF-8), and blanks and control characters are
// percent-encoded too. Everything else, '%' included, passes unchanged, so an
// encoded URL stays as it is. The host part is left to curl (it converts names
// with non-ASCII characters itself).
std::string requestUrl(std::string_view url, UrlBytes bytes);

// Whether curl will reach `url` through a proxy named by the environment
// (http_proxy, https_proxy / HTTPS_PROXY, all_proxy / ALL_PROXY, minus the hosts
// of no_proxy / NO_PROXY), the way curl reads these variables.
bool proxyConfiguredFor(std::string_view url);

} // namespace update

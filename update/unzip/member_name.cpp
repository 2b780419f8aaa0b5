#include "member_name.h"

#include "platform/paths.h"
#include "platform/text_codec.h"

namespace unzip {
namespace {

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

} // namespace

std::string memberName(std::string_view raw) {
    if (platform::isValidUtf8(raw)) {
        return platform::pathFromPeer(raw);
    }
    // Text that is not UTF-8 cannot hold U+FFFD itself, and GBK has no code for
    // it: a replacement character in the conversion marks bytes GBK does not know.
    const std::string legacy = platform::utf8FromLegacy(raw);
    return platform::pathFromPeer(legacy.find(kUtf8Replacement) == std::string::npos ? legacy
                                                                                     : raw);
}

} // namespace unzip

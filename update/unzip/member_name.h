#pragma once

#include <string>
#include <string_view>

namespace unzip {

// A member name (or link target) as the archive holds it, turned into the bytes
// of a Linux name with '/' separators. Valid UTF-8 stays as it is; names that zip
// tools of Chinese Windows write in GBK without the UTF-8 flag are converted to
// UTF-8; anything else keeps its bytes, since a Linux name may hold any byte but
// '/' and NUL: two different names never become one. '\' separators, written by
// Windows tools, become '/'.
std::string memberName(std::string_view raw);

} // namespace unzip

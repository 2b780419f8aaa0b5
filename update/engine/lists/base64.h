#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace update {

// Standard Base64 (RFC 4648 alphabet, "=" fill, no line breaks), as list
// signatures and UpdateListKey are written.
std::string base64Encode(std::string_view bytes);

// The bytes `text` encodes, or nullopt unless `text` is exactly what
// base64Encode gives for them: no blanks, no missing or extra fill, no stray
// bits. One spelling per value, so a key or signature is read one way only.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace update

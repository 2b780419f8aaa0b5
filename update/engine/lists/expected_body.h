#pragma once

#include <cstdint>
#include <optional>

#include "update/engine/lists/sha256.h"

namespace update {

// What an update list says a downloaded file must be (its optional keys `size`
// and `sha256`). A download that does not match is never renamed into place.
// Empty: any body is accepted, as lists without the keys always were.
struct ExpectedBody {
    std::optional<std::uint64_t> size;
    std::optional<Sha256Digest> sha256;

    bool empty() const { return !size && !sha256; }
};

} // namespace update

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace update {

// The last serial (see list_meta.h) Update accepted for each index URL, kept in a
// hidden file of Update's directory, so that an older signed publication
// replayed later is refused. One line per index URL: the serial, a blank, the URL
// with '%', blanks and control characters percent-encoded; lines starting with
// '#' are comments. Update writes it; a person may delete it, which forgets every
// serial.
inline constexpr std::string_view kAcceptedSerialsFile = ".update-serials";

// True for the file and the companions named after it (the temporary file its
// saving makes beside it): paths that an update list may not name.
// `relative` is a normal relative path (platform::normalRelativePath).
bool isAcceptedSerialsPath(std::string_view relative);

enum class SerialStoreStatus {
    Ok,
    Unreadable, // the file is there but is no regular file or cannot be read
    Malformed,  // a line is not written as above
    NotSaved,   // the new serial could not be written; the old file stands
};

struct StoredSerial {
    SerialStoreStatus status = SerialStoreStatus::Ok;
    std::optional<std::uint64_t> serial; // with Ok: none when nothing was accepted yet
    std::string detail;                  // otherwise: the file and the reason
};

// The last serial accepted for `indexUrl` in `directory`'s file. A missing file
// is Ok without a serial.
StoredSerial lastAcceptedSerial(const std::filesystem::path& directory, std::string_view indexUrl);

// Records `serial` for `indexUrl` unless a higher one is recorded already; the
// other lines stay. Saved atomically (a temporary file renamed over the old one,
// which a link there does not redirect) under a lock on `directory` that other
// Update processes saving there take too, waited for at most 2 s. Ok, or
// NotSaved, Unreadable or Malformed with `detail`; the file is then left as it
// was.
StoredSerial recordAcceptedSerial(const std::filesystem::path& directory, std::string_view indexUrl,
                                  std::uint64_t serial);

} // namespace update

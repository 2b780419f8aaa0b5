#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "update/engine/download/response_headers.h"

namespace update {

// A resumed request asks again for this many of the bytes already held (all of
// them when fewer are held), and the answer must repeat them byte for byte: a
// server that kept its validator while the file changed is caught there, before
// any byte of the new file is appended to the old one's. 16 KiB is one of curl's
// reads and a few milliseconds on the slowest line worth resuming.
constexpr std::uint64_t kRepeatedBytes = 16 * 1024;

// What a resumed request asks for: the bytes from `start` to the end of a file
// of `fileLength` bytes, as the server's first answer gave its length.
struct AskedRange {
    std::uint64_t start = 0;
    std::uint64_t fileLength = 0;
};

// The request that continues `held` bytes (held > 0) of a file of `fileLength`
// bytes: from kRepeatedBytes before their end, or from the first byte.
AskedRange rangeToAsk(std::uint64_t held, std::uint64_t fileLength);

// The held bytes a reply to `asked` must repeat: bytes [asked.start, held) of
// `fd`. nullopt with errno set when they cannot be read back.
std::optional<std::string> heldBytes(int fd, const AskedRange& asked, std::uint64_t held);

// How an answer relates to the request it answers.
enum class ReplyFit {
    Whole,       // not a 206: a whole body (a 200, or an error status checked elsewhere)
    AskedPart,   // a 206 whose Content-Range is exactly the part asked for, through the
                 // file's last byte, with a Content-Length (if any) that agrees with it
    OtherPart,   // any other 206: another start, end or total, a length that does not
                 // match its range, no valid Content-Range
    UnaskedPart, // a 206 to a request that asked for no range
};

// `asked`: the range the request asked for; nullopt when it asked for the whole
// file.
ReplyFit replyFit(const ResponseHeaders& headers, const std::optional<AskedRange>& asked);

} // namespace update

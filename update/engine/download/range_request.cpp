/*
 * Computes the range a resumed download asks for, reads back the held bytes its reply must repeat,
 * and classifies a reply against that request. rangeToAsk and heldBytes prepare the request side
 * from the held count; replyFit then judges the final response's parsed headers, with nullopt
 * `asked` meaning the whole file was requested.
 */
#include "range_request.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace update {
namespace {

constexpr int kPartialContent = 206;

} // namespace

AskedRange rangeToAsk(std::uint64_t held, std::uint64_t fileLength) {
    // Subtracting min(held, kRepeatedBytes) cannot underflow: 10000 held gives start 0, while
    // 100000 held gives start 100000 - 16384 = 83616.
    return {held - std::min(held, kRepeatedBytes), fileLength};
}

std::optional<std::string> heldBytes(int fd, const AskedRange& asked, std::uint64_t held) {
    // Size is held - asked.start, at most kRepeatedBytes when `asked` came from rangeToAsk for the
    // same `held`.
    std::string bytes(static_cast<std::size_t>(held - asked.start), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t count = ::pread(fd, bytes.data() + got, bytes.size() - got,
                                      static_cast<off_t>(asked.start + got));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            if (count == 0) {
                // A zero return is end of file, which sets no errno, so EIO is set to keep the
                // promise that nullopt comes with errno set.
                errno = EIO; // the file is shorter than the bytes it held
            }
            return std::nullopt;
        }
        got += static_cast<std::size_t>(count);
    }
    return bytes;
}

ReplyFit replyFit(const ResponseHeaders& headers, const std::optional<AskedRange>& asked) {
    if (headers.status() != kPartialContent) {
        return ReplyFit::Whole;
    }
    if (!asked) {
        return ReplyFit::UnaskedPart;
    }
    const std::optional<ContentRange> range = headers.contentRange();
    // The part must begin where asked, name the first answer's total and end at its last byte:
    // asked start 83616 of 200000 fits only "bytes 83616-199999/200000"; a "*" total is nullopt
    // and never equals fileLength.
    if (!range || range->first != asked->start || range->total != asked->fileLength ||
        range->last + 1 != asked->fileLength) {
        return ReplyFit::OtherPart;
    }
    const std::optional<std::uint64_t> length = headers.announcedLength();
    // A missing Content-Length is accepted; a present one must equal the range's byte count.
    return !length || *length == range->last - range->first + 1 ? ReplyFit::AskedPart
                                                                : ReplyFit::OtherPart;
}

} // namespace update

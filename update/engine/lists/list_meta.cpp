#include "list_meta.h"

#include "platform/text_codec.h"
#include "update/engine/lists/profile_file.h"
#include "update/engine/lists/utc_time.h"

namespace update {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

MetaReading stopped(MetaReading::State state, std::string_view key) {
    return {state, key, {}};
}

} // namespace

MetaReading readListMeta(const ProfileFile& file) {
    MetaReading reading{MetaReading::State::Complete, {}, {}};
    reading.meta.url = file.text(kMetaSection, kMetaUrlKey);
    if (reading.meta.url.empty()) {
        return stopped(MetaReading::State::Missing, kMetaUrlKey);
    }
    const std::string serial = file.text(kMetaSection, kMetaSerialKey);
    if (serial.empty()) {
        return stopped(MetaReading::State::Missing, kMetaSerialKey);
    }
    const std::optional<std::uint64_t> number = ProfileFile::decimalNumber(serial);
    if (!number) {
        return stopped(MetaReading::State::Invalid, kMetaSerialKey);
    }
    reading.meta.serial = *number;
    const std::string expires = file.text(kMetaSection, kMetaExpiresKey);
    if (expires.empty()) {
        return stopped(MetaReading::State::Missing, kMetaExpiresKey);
    }
    const std::optional<std::chrono::sys_seconds> time = utcTimeFromText(expires);
    if (!time) {
        return stopped(MetaReading::State::Invalid, kMetaExpiresKey);
    }
    reading.meta.expires = *time;
    return reading;
}

std::optional<std::string> withListMeta(std::string_view fileBytes, const ListMeta& meta) {
    if (fileBytes.starts_with("\xFF\xFE") || fileBytes.starts_with("\xFE\xFF")) {
        return std::nullopt; // rewriting UTF-16 byte for byte is more than a signer needs
    }
    const bool utf8 = fileBytes.starts_with(kUtf8ByteOrderMark);
    const auto encoded = [utf8](std::string_view text) {
        return utf8 ? std::string(text) : platform::legacyFromUtf8(text);
    };
    const auto decoded = [utf8](std::string_view bytes) {
        return utf8 ? std::string(bytes) : platform::utf8FromLegacy(bytes);
    };
    // Files from Windows end their lines in CR LF; a file that already ends
    // them in LF alone keeps that.
    const bool lfOnly = fileBytes.find('\n') != std::string_view::npos &&
                        fileBytes.find("\r\n") == std::string_view::npos;
    const std::string_view lineEnd = lfOnly ? "\n" : "\r\n";

    // The mark is no part of the first line: readers skip it before parsing.
    const std::size_t markSize = utf8 ? kUtf8ByteOrderMark.size() : 0;
    std::string out(fileBytes.substr(0, markSize));
    out.reserve(fileBytes.size() + 200);
    bool inMeta = false;
    std::string_view rest = fileBytes.substr(markSize);
    while (!rest.empty()) {
        // A line feed is never part of a double-byte character, so lines split
        // the same before and after decoding.
        const std::size_t end = rest.find('\n');
        const std::string_view line =
            rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(line.size());
        if (const std::optional<std::string> section = ProfileFile::sectionOfLine(decoded(line))) {
            inMeta = *section == kMetaSection;
        }
        if (!inMeta) {
            out += line;
        }
    }
    if (out.size() > markSize && out.back() != '\n') {
        out += lineEnd;
    }
    const std::string newline(lineEnd);
    out += "[" + std::string(kMetaSection) + "]" + newline;
    out += std::string(kMetaUrlKey) + "=" + encoded(meta.url) + newline;
    out += std::string(kMetaSerialKey) + "=" + std::to_string(meta.serial) + newline;
    out += std::string(kMetaExpiresKey) + "=" + utcTimeText(meta.expires) + newline;
    // What every reader will take from the file must be what was asked for: a
    // URL the encoding cannot hold, or one with a line break or outer blanks,
    // would read back as another.
    const MetaReading written = readListMeta(ProfileFile::fromBytes(out));
    if (written.state != MetaReading::State::Complete || written.meta != meta) {
        return std::nullopt;
    }
    return out;
}

} // namespace update

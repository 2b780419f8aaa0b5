#include "profile_file.h"

#include <charconv>
#include <fstream>
#include <system_error>
#include <unordered_set>

#include "platform/leading_integer.h"
#include "platform/text_codec.h"

namespace update {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// The file's text in UTF-8, as its byte-order mark says, else from the legacy
// code page. Decoded before parsing: a trail byte of a double-byte character may
// equal ']' and must not end a section name.
std::string decodedText(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark)) {
        return std::string(bytes.substr(kUtf8ByteOrderMark.size()));
    }
    if (bytes.starts_with(kUtf16LittleEndianMark)) {
        return platform::utf8FromUtf16(bytes.substr(kUtf16LittleEndianMark.size()),
                                       platform::ByteOrder::LittleEndian);
    }
    if (bytes.starts_with(kUtf16BigEndianMark)) {
        return platform::utf8FromUtf16(bytes.substr(kUtf16BigEndianMark.size()),
                                       platform::ByteOrder::BigEndian);
    }
    return platform::utf8FromLegacy(bytes);
}

// The profile functions' blanks: ASCII white space and the DOS end-of-file mark.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Names are compared without regard to ASCII case only: bytes of multi-byte
// characters are left alone.
std::string foldedName(std::string_view name) {
    std::string folded(trimmed(name));
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

// Names cannot hold a line end, so it separates the section from the key.
std::string lookupKey(const std::string& foldedSection, const std::string& foldedKey) {
    return foldedSection + '\n' + foldedKey;
}

std::string_view withoutEnclosingQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

} // namespace

ProfileFile ProfileFile::fromBytes(std::string_view bytes) {
    const std::string content = decodedText(bytes);

    ProfileFile file;
    file.m_urlBytes = bytes.starts_with(kUtf8ByteOrderMark) ? UrlBytes::Utf8 : UrlBytes::Legacy;
    // "section\n" of the section the lines belong to; nullopt before the first
    // header and inside a repeated section, whose keys are never found.
    std::optional<std::string> prefix;
    std::string_view rest = content;
    while (!rest.empty()) {
        const std::size_t lineEnd = rest.find('\n');
        std::string_view line = rest.substr(0, lineEnd);
        rest.remove_prefix(lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1);
        // Windows builds keep texts NUL-terminated: a NUL ends what they can see.
        line = trimmed(line.substr(0, line.find('\0')));
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (std::optional<std::string> name = sectionOfLine(line)) {
            prefix.reset();
            if (file.m_sections.insert(*name).second) {
                prefix = lookupKey(*name, {});
            }
            continue;
        }
        if (!prefix) {
            continue;
        }
        const std::size_t equals = line.find('=');
        std::optional<std::string> value;
        if (equals != std::string_view::npos) {
            value.emplace(withoutEnclosingQuotes(trimmed(line.substr(equals + 1))));
        }
        file.m_values.try_emplace(*prefix + foldedName(line.substr(0, equals)), std::move(value));
    }
    return file;
}

std::optional<std::string> ProfileFile::sectionOfLine(std::string_view line) {
    line = trimmed(line.substr(0, line.find('\0')));
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    // A '[' without ']' is no header; the line is read as a key.
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || close == 0) {
        return std::nullopt;
    }
    return foldedName(line.substr(1, close - 1));
}

std::optional<std::uint64_t> ProfileFile::decimalNumber(std::string_view value) {
    std::uint64_t number = 0;
    const char* end = value.data() + value.size();
    // from_chars takes no sign for unsigned types, so digits alone pass.
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

bool ProfileFile::hasSection(std::string_view section) const {
    return m_sections.contains(foldedName(section));
}

ProfileFile ProfileFile::load(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = readBytes(path);
    return bytes ? fromBytes(*bytes) : ProfileFile();
}

std::optional<std::string> ProfileFile::readBytes(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileBytes) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        return std::nullopt;
    }
    return bytes;
}

const std::optional<std::string>* ProfileFile::find(std::string_view section,
                                                    std::string_view key) const {
    const std::string keyName = foldedName(key);
    if (keyName.empty()) {
        return nullptr;
    }
    const auto it = m_values.find(lookupKey(foldedName(section), keyName));
    return it == m_values.end() ? nullptr : &it->second;
}

std::string ProfileFile::text(std::string_view section, std::string_view key,
                              std::string_view defaultValue) const {
    const auto* value = find(section, key);
    if (value == nullptr || !value->has_value()) {
        return std::string(defaultValue);
    }
    return **value;
}

int ProfileFile::integer(std::string_view section, std::string_view key, int defaultValue) const {
    const auto* value = find(section, key);
    if (value == nullptr || !value->has_value() || (*value)->empty()) {
        return defaultValue;
    }
    // Values are trimmed already, but a quoted one may still start with blanks, and
    // the DOS end-of-file mark is one of ours that atoi does not skip.
    return platform::leadingInteger(trimmed(**value));
}

} // namespace update

#include "accepted_serials.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "config_store/file_io.h"
#include "config_store/temporary_files.h"
#include "platform/file_descriptor.h"
#include "update/engine/lists/profile_file.h"

namespace update {
namespace {

constexpr std::string_view kHeader =
    "# Update: the last serial accepted for each index URL. Deleting this file\n"
    "# forgets them, and older signed lists are then taken again.\n";

// The URL as a line holds it: everything that could end or split a line, and
// '%' itself, percent-encoded, so that distinct URLs stay distinct.
std::string escapedUrl(std::string_view url) {
    std::string escaped;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '%') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

struct Line {
    std::string text;                    // as in the file, without its line end
    std::optional<std::uint64_t> serial; // none for comments and blank lines
    std::string url;                     // escaped
};

struct Contents {
    StoredSerial problem; // Ok when `lines` holds the file
    std::vector<Line> lines;
};

StoredSerial failed(SerialStoreStatus status, const std::filesystem::path& file,
                    std::string_view reason) {
    return {status, std::nullopt, file.string() + ": " + std::string(reason)};
}

// Reads the file without following a link or waiting on a FIFO planted in its
// place: either would let someone else decide what Update remembers.
Contents readContents(const std::filesystem::path& file) {
    Contents contents;
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            contents.problem =
                failed(SerialStoreStatus::Unreadable, file, std::generic_category().message(errno));
        }
        return contents;
    }
    if (!S_ISREG(info.st_mode)) {
        contents.problem = failed(SerialStoreStatus::Unreadable, file, "not a regular file");
        return contents;
    }
    const config_store::ReadResult read = config_store::readFileContent(file);
    if (read.status != config_store::ReadStatus::Read) {
        contents.problem = failed(SerialStoreStatus::Unreadable, file,
                                  read.status == config_store::ReadStatus::Missing
                                      ? "removed while read"
                                      : "no readable regular file of at most 64 MiB");
        return contents;
    }
    std::string_view rest = read.content;
    for (int number = 1; !rest.empty(); ++number) {
        const std::size_t end = rest.find('\n');
        Line line{std::string(rest.substr(0, end)), std::nullopt, {}};
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.text.ends_with('\r')) {
            line.text.pop_back(); // a person's editor may have added it
        }
        if (!line.text.empty() && line.text.front() != '#') {
            const std::size_t blank = line.text.find(' ');
            if (blank != std::string::npos) {
                line.serial =
                    ProfileFile::decimalNumber(std::string_view(line.text).substr(0, blank));
                line.url = line.text.substr(blank + 1);
            }
            if (!line.serial || line.url.empty()) {
                contents.problem = failed(SerialStoreStatus::Malformed, file,
                                          "line " + std::to_string(number) +
                                              " is not a serial, a blank and a URL");
                return contents;
            }
        }
        contents.lines.push_back(std::move(line));
    }
    return contents;
}

// Makes the read, the comparison and the write of one record a single step
// among Update processes sharing the directory: a lock on the directory itself,
// which no planted file can stand in for. Whoever can open the directory can
// hold the lock too, so it is waited for only a short while.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::filesystem::path& directory)
        : m_fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        while (m_fd.isOpen() && ::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) ||
                std::chrono::steady_clock::now() >= deadline) {
                m_fd.close();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The lock goes with the descriptor.
    bool held() const { return m_fd.isOpen(); }

private:
    // Saving a record takes milliseconds; this is many times that.
    static constexpr std::chrono::seconds kLockWait{2};
    platform::FileDescriptor m_fd;
};

std::optional<std::uint64_t> serialIn(const std::vector<Line>& lines, const std::string& url) {
    std::optional<std::uint64_t> highest;
    for (const Line& line : lines) {
        if (line.serial && line.url == url && (!highest || *line.serial > *highest)) {
            highest = line.serial;
        }
    }
    return highest;
}

} // namespace

bool isAcceptedSerialsPath(std::string_view relative) {
    return relative.starts_with(kAcceptedSerialsFile) &&
           (relative.size() == kAcceptedSerialsFile.size() ||
            relative[kAcceptedSerialsFile.size()] == '.');
}

StoredSerial lastAcceptedSerial(const std::filesystem::path& directory, std::string_view indexUrl) {
    const Contents contents = readContents(directory / kAcceptedSerialsFile);
    if (contents.problem.status != SerialStoreStatus::Ok) {
        return contents.problem;
    }
    return {SerialStoreStatus::Ok, serialIn(contents.lines, escapedUrl(indexUrl)), {}};
}

StoredSerial recordAcceptedSerial(const std::filesystem::path& directory, std::string_view indexUrl,
                                  std::uint64_t serial) {
    const std::filesystem::path file = directory / kAcceptedSerialsFile;
    // Another Update process may accept a publication of the same game at the
    // same time; unlocked, it could write back the lower serial.
    const DirectoryLock lock(directory);
    if (!lock.held()) {
        return failed(SerialStoreStatus::NotSaved, file,
                      "another process holds the folder's lock, or it cannot be opened");
    }
    config_store::removeStaleTemporaries(file);
    Contents contents = readContents(file);
    if (contents.problem.status != SerialStoreStatus::Ok) {
        return contents.problem;
    }
    const std::string url = escapedUrl(indexUrl);
    const std::optional<std::uint64_t> stored = serialIn(contents.lines, url);
    if (stored && *stored >= serial) {
        return {SerialStoreStatus::Ok, stored, {}};
    }
    std::string text = contents.lines.empty() ? std::string(kHeader) : std::string();
    bool replaced = false;
    for (const Line& line : contents.lines) {
        if (line.serial && line.url == url) {
            if (!replaced) {
                text += std::to_string(serial) + " " + url + "\n";
                replaced = true;
            }
            continue;
        }
        text += line.text + "\n";
    }
    if (!replaced) {
        text += std::to_string(serial) + " " + url + "\n";
    }
    const config_store::SaveResult saved = config_store::replaceFileAtomically(file, text);
    // NotDurable: the new file is in place; only a power loss could undo it.
    if (saved.status != config_store::SaveStatus::Saved &&
        saved.status != config_store::SaveStatus::NotDurable) {
        return {SerialStoreStatus::NotSaved, std::nullopt, saved.detail};
    }
    return {SerialStoreStatus::Ok, serial, {}};
}

} // namespace update

/*
 * Gives a download a file to write into. A named destination gets a uniquely named hidden part
 * file beside the file it replaces, which commit() renames over it; a download without a name gets
 * a temporary file written in place under a size limit. open() creates the part file on first
 * need, and write() appends with limit and free-space checks. keep() and adoptKept() carry
 * unfinished bytes between runs under one fixed kept name per destination. discard(), also run by
 * the destructor, removes any part file that was neither committed nor kept.
 */
#include "download_target.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kept_part_record.h"
#include "platform/write_all.h"

namespace update {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPartMark = ".part-";
constexpr std::string_view kKeptName = "kept";
constexpr int kUniqueLetters = 6;
// Names already taken by other downloads before one is found free; with 62^6
// names per destination only a folder that refuses every name gets this far.
constexpr int kNameAttempts = 100;

fs::path temporaryDirectory() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir && *tmpdir ? fs::path(tmpdir) : fs::path("/tmp");
}

// ".NAME.part-" followed by `unique`, with NAME cut (at a character boundary
// of UTF-8) so that the whole still fits a file name.
std::string partFileName(std::string name, std::string_view unique) {
    // Room for NAME, leaving one byte for the leading dot; with NAME_MAX 255, the 6-byte mark and
    // 6 letters this is 242.
    const std::size_t room = NAME_MAX - 1 - kPartMark.size() - unique.size();
    if (name.size() > room) {
        std::size_t cut = room;
        // Backs over UTF-8 continuation bytes (10xxxxxx) to a lead byte, which resize() drops too:
        // for a 3-byte character starting at 241, the cut moves from 242 to 241.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    return "." + name + std::string(kPartMark) + std::string(unique);
}

std::string uniqueLetters() {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded once per thread, so concurrent downloads draw from separate generators without
    // locking.
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string letters(kUniqueLetters, '\0');
    for (char& letter : letters) {
        letter = kLetters[pick(random)];
    }
    return letters;
}

// Creates a new file beside `target` under a name nobody else has, with the
// permissions a new file gets. Returns the descriptor with `partPath` set, or
// -1 with errno.
int createPartFile(const fs::path& target, std::string& partPath) {
    const fs::path folder = target.parent_path();
    const std::string name = target.filename().string();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string path = (folder / partFileName(name, uniqueLetters())).string();
        // O_EXCL fails with EEXIST on a taken name, so no two downloads share a part file.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            partPath = path;
            return fd;
        }
        // Other errors, such as ENOENT for a missing folder, are left for the caller to handle.
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1; // errno is EEXIST
}

// The destination with its links followed: the file a download replaces, beside
// which its part files lie.
fs::path replacedPath(const std::string& destination) {
    std::error_code error;
    fs::path replaced = fs::canonical(destination, error);
    return error ? fs::path(destination) // nothing there yet, or a link that leads nowhere
                 : replaced;
}

std::string keptPathBeside(const fs::path& replaced) {
    // The fixed word in place of random letters gives each destination exactly one kept name.
    return (replaced.parent_path() / partFileName(replaced.filename().string(), kKeptName))
        .string();
}

} // namespace

DownloadTarget::DownloadTarget(std::string destination)
    : m_path(std::move(destination)) {}

DownloadTarget::DownloadTarget(std::string path, int fd)
    : m_path(path)
    , m_partPath(std::move(path))
    , m_inPlace(true)
    , m_fd(fd)
    , m_freeSpace(std::in_place, fd) {}

// The source's descriptor and part path are cleared, so its destructor removes nothing.
DownloadTarget::DownloadTarget(DownloadTarget&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_replacedPath(std::move(other.m_replacedPath))
    , m_partPath(std::exchange(other.m_partPath, {}))
    , m_inPlace(other.m_inPlace)
    , m_fd(std::exchange(other.m_fd, -1))
    , m_written(other.m_written)
    , m_freeSpace(other.m_freeSpace) {}

DownloadTarget::~DownloadTarget() {
    discard();
}

TargetError DownloadTarget::newTemporaryFile(std::optional<DownloadTarget>& target) {
    const fs::path directory = temporaryDirectory();
    std::error_code error;
    if (!fs::is_directory(directory, error)) {
        return TargetError::TempDirectory;
    }
    std::string name = (directory / "kivXXXXXX").string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return TargetError::TempName;
    }
    // The part path is this file, so discard() unlinks it unless commit() succeeds.
    target.emplace(DownloadTarget(std::move(name), fd));
    return TargetError::None;
}

std::optional<std::uint64_t> DownloadTarget::sizeLimit() const {
    return m_inPlace ? std::optional(kTemporaryFileLimit) : std::nullopt;
}

bool DownloadTarget::open() {
    if (m_fd >= 0) {
        return true;
    }
    std::error_code error;
    const fs::path replaced = replacedPath(m_path);
    struct stat old {};
    const bool exists = ::stat(replaced.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return false;
    }
    int fd = createPartFile(replaced, m_partPath);
    // Creates a missing parent folder and tries once more, reporting the first open's errno if
    // creating the folder fails.
    if (fd < 0 && errno == ENOENT) {
        const int openError = errno;
        fs::create_directories(replaced.parent_path(), error);
        if (error) {
            errno = openError;
            return false;
        }
        fd = createPartFile(replaced, m_partPath);
    }
    if (fd < 0) {
        return false;
    }
    // Keeps the old file's permission bits on its replacement.
    if (exists && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777); // best effort: the content matters more
    }
    m_replacedPath = replaced.string();
    setFile(fd);
    return true;
}

void DownloadTarget::setFile(int fd) {
    m_fd = fd;
    m_written = 0;
    m_freeSpace.emplace(fd);
}

std::optional<std::string> DownloadTarget::adoptKept(const std::string& url) {
    if (m_inPlace) {
        return std::nullopt;
    }
    const std::string kept = keptPathBeside(replacedPath(m_path));
    // The rename moves the kept file over the fresh part file that open() made; of two racing
    // downloads, only one rename finds it.
    if (::access(kept.c_str(), F_OK) != 0 || !open() ||
        ::rename(kept.c_str(), m_partPath.c_str()) != 0) {
        return std::nullopt; // none, or another download claimed it first
    }
    // The descriptor open() made is that of the file the rename replaced.
    const int fd = ::open(m_partPath.c_str(), O_RDWR | O_CLOEXEC);
    struct stat adopted {};
    if (fd < 0 || ::fstat(fd, &adopted) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        discard();
        return std::nullopt;
    }
    ::close(std::exchange(m_fd, -1));
    setFile(fd);
    const std::optional<KeptPartRecord> record =
        readKeptPartRecord(fd, static_cast<std::uint64_t>(adopted.st_size));
    // Truncating to bodySize strips the trailer that keep() appended, and the seek puts the next
    // write right after the body; a record for another URL leaves an empty part file instead.
    if (!record || record->url != url || record->validator.empty() ||
        ::ftruncate(fd, static_cast<off_t>(record->bodySize)) != 0 ||
        ::lseek(fd, static_cast<off_t>(record->bodySize), SEEK_SET) < 0) {
        restart();
        return std::nullopt;
    }
    m_written = record->bodySize;
    return record->validator;
}

void DownloadTarget::keep(const std::string& url, const std::string& validator) {
    // A temporary file, or one never opened, has nothing to keep.
    if (m_inPlace || m_fd < 0) {
        discard();
        return;
    }
    const std::string trailer = keptPartTrailer(url, validator);
    const bool closed = platform::writeAll(m_fd, trailer.data(), trailer.size()) &&
                        (::close(std::exchange(m_fd, -1)) == 0 || errno == EINTR);
    if (!closed || ::rename(m_partPath.c_str(), keptPathBeside(m_replacedPath).c_str()) != 0) {
        discard();
        return;
    }
    // Cleared so that discard() leaves the kept file alone.
    m_partPath.clear();
}

void DownloadTarget::discardKept(const std::string& destination) {
    ::unlink(keptPathBeside(replacedPath(destination)).c_str());
}

bool DownloadTarget::restart() {
    // On failure errno tells why, and m_written is unchanged.
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) < 0) {
        return false;
    }
    m_written = 0;
    return true;
}

WriteResult DownloadTarget::write(const char* data, std::size_t length) {
    const std::optional<std::uint64_t> limit = sizeLimit();
    // Checked before writing: with a limit of 1000, 900 bytes written and 200 more, nothing is
    // written.
    if (limit && m_written + length > *limit) {
        return WriteResult::SizeLimitReached;
    }
    if (!m_freeSpace->allows(length)) {
        return WriteResult::ReserveReached;
    }
    if (!platform::writeAll(m_fd, data, length)) {
        return WriteResult::Failed;
    }
    // Counted only after writeAll() has written the whole piece.
    m_written += length;
    return WriteResult::Written;
}

bool DownloadTarget::commit() {
    // Linux closes the descriptor even when close() is interrupted.
    const bool closed = ::close(std::exchange(m_fd, -1)) == 0 || errno == EINTR;
    if (!closed || (!m_inPlace && ::rename(m_partPath.c_str(), m_replacedPath.c_str()) != 0)) {
        // discard() may change errno, so the close or rename error is restored for the caller.
        const int error = errno;
        discard();
        errno = error;
        return false;
    }
    // Clearing the part path keeps discard() from unlinking the installed file.
    m_partPath.clear();
    return true;
}

void DownloadTarget::discard() {
    if (m_fd >= 0) {
        ::close(std::exchange(m_fd, -1));
    }
    // An empty part path makes repeated discard() calls, such as the destructor's, do nothing.
    if (!m_partPath.empty()) {
        ::unlink(m_partPath.c_str());
        m_partPath.clear();
    }
}

} // namespace update

#include "download_target.h"

#include <algorithm>
#include <cctype>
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

#include "platform/write_all.h"
#include "update/engine/download/kept_part_record.h"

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
    const std::size_t room = NAME_MAX - 1 - kPartMark.size() - unique.size();
    if (name.size() > room) {
        std::size_t cut = room;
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
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string letters(kUniqueLetters, '\0');
    for (char& letter : letters) {
        letter = kLetters[pick(random)];
    }
    return letters;
}

// Whether `name` is one a download writes while it runs or keeps when it fails
// (".NAME.part-XXXXXX", ".NAME.part-kept").
bool isPartFileName(std::string_view name) {
    const std::size_t mark = name.rfind(kPartMark);
    if (!name.starts_with('.') || mark == std::string_view::npos || mark < 2) {
        return false;
    }
    const std::string_view unique = name.substr(mark + kPartMark.size());
    return unique == kKeptName || (unique.size() == kUniqueLetters &&
                                   std::all_of(unique.begin(), unique.end(), [](char c) {
                                       return std::isalnum(static_cast<unsigned char>(c));
                                   }));
}

int openFolder(const fs::path& folder) {
    return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Creates a new file in `folder` beside the one named `name`, under a name nobody
// else has, with the permissions a new file gets. Returns the descriptor with
// `partName` set, or -1 with errno.
int createPartFile(int folder, const std::string& name, std::string& partName) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = partFileName(name, uniqueLetters());
        const int fd = ::openat(folder, candidate.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            partName = candidate;
            return fd;
        }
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
    return (replaced.parent_path() / partFileName(replaced.filename().string(), kKeptName))
        .string();
}

// Whether Update may take the file `info` describes as bytes it kept itself:
// a regular file (a link would redirect the writes, a FIFO block them, a device
// do anything), with no other name (writing it would change that other file,
// maybe outside the folder), owned by the user Update runs as (not planted by
// another user of a shared folder).
bool isOwnPlainFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid();
}

} // namespace

DownloadTarget::DownloadTarget(std::string destination)
    : m_path(std::move(destination)) {}

DownloadTarget::DownloadTarget(std::string path, int fd)
    : m_path(path)
    , m_partName(std::move(path))
    , m_inPlace(true)
    , m_fd(fd)
    , m_freeSpace(std::in_place, fd) {}

DownloadTarget::DownloadTarget(DownloadTarget&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_folder(std::move(other.m_folder))
    , m_name(std::move(other.m_name))
    , m_partName(std::exchange(other.m_partName, {}))
    , m_inPlace(other.m_inPlace)
    , m_unnamed(other.m_unnamed)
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
    target.emplace(DownloadTarget(std::move(name), fd));
    return TargetError::None;
}

TargetError DownloadTarget::newUnnamedFile(std::optional<DownloadTarget>& target) {
    const fs::path directory = temporaryDirectory();
    std::error_code error;
    if (!fs::is_directory(directory, error)) {
        return TargetError::TempDirectory;
    }
    int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a name for an instant.
        std::string name = (directory / "kivXXXXXX").string();
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::unlink(name.c_str());
        }
    }
    if (fd < 0) {
        return TargetError::TempName;
    }
    target.emplace(DownloadTarget(std::string(), fd));
    target->m_unnamed = true;
    return TargetError::None;
}

bool DownloadTarget::readBack(std::string& bytes) const {
    if (!m_unnamed || m_fd < 0) {
        return false;
    }
    std::string read(static_cast<std::size_t>(m_written), '\0');
    std::size_t done = 0;
    while (done < read.size()) {
        const ssize_t got =
            ::pread(m_fd, read.data() + done, read.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    bytes = std::move(read);
    return true;
}

std::optional<std::uint64_t> DownloadTarget::sizeLimit() const {
    return m_inPlace ? std::optional(kTemporaryFileLimit) : std::nullopt;
}

bool DownloadTarget::open() {
    if (m_fd >= 0) {
        return true;
    }
    const fs::path replaced = replacedPath(m_path);
    const std::string name = replaced.filename().string();
    if (isPartFileName(name)) {
        errno = EPERM;
        return false;
    }
    platform::FileDescriptor folderFd(openFolder(replaced.parent_path()));
    if (!folderFd.isOpen() && errno == ENOENT) {
        const int openError = errno;
        std::error_code error;
        fs::create_directories(replaced.parent_path(), error);
        if (error) {
            errno = openError;
            return false;
        }
        folderFd = platform::FileDescriptor(openFolder(replaced.parent_path()));
    }
    if (!folderFd.isOpen()) {
        return false;
    }
    struct stat old {};
    const bool exists = ::fstatat(folderFd.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return false;
    }
    const int fd = createPartFile(folderFd.get(), name, m_partName);
    if (fd < 0) {
        return false;
    }
    if (exists && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777); // best effort: the content matters more
    }
    m_folder = std::move(folderFd);
    m_name = name;
    setFile(fd);
    return true;
}

int DownloadTarget::dirFd() const {
    return m_folder.isOpen() ? m_folder.get() : AT_FDCWD;
}

void DownloadTarget::setFile(int fd) {
    m_fd = fd;
    m_written = 0;
    m_freeSpace.emplace(fd);
}

void DownloadTarget::startAfresh() {
    ::close(std::exchange(m_fd, -1));
    // Removing a name never touches what it leads to: a link's target, the other
    // name of a hard link, the FIFO's other end.
    ::unlinkat(dirFd(), m_partName.c_str(), 0);
    m_partName.clear();
    const int fd = createPartFile(dirFd(), m_name, m_partName);
    if (fd >= 0) {
        setFile(fd);
    }
}

std::optional<KeptPartRecord> DownloadTarget::adoptKept(const std::string& url) {
    if (m_inPlace) {
        return std::nullopt;
    }
    struct stat seen {};
    if (::lstat(keptPathBeside(replacedPath(m_path)).c_str(), &seen) != 0 || !open()) {
        return std::nullopt; // none
    }
    const std::string keptName = partFileName(m_name, kKeptName);
    if (::fstatat(dirFd(), keptName.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt; // another download claimed it first
    }
    if (!isOwnPlainFile(seen)) {
        if (!S_ISDIR(seen.st_mode)) {
            ::unlinkat(dirFd(), keptName.c_str(), 0); // fails, harmlessly, where it is not ours
        }
        return std::nullopt;
    }
    if (::renameat(dirFd(), keptName.c_str(), dirFd(), m_partName.c_str()) != 0) {
        return std::nullopt;
    }
    // The rename took whatever lay under the kept name by then, which may have been
    // swapped since the look above; the descriptor is what counts.
    platform::FileDescriptor adoptedFd(
        ::openat(dirFd(), m_partName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat adopted {};
    if (!adoptedFd.isOpen() || ::fstat(adoptedFd.get(), &adopted) != 0 ||
        !isOwnPlainFile(adopted)) {
        startAfresh();
        return std::nullopt;
    }
    const std::optional<KeptPartRecord> record =
        readKeptPartRecord(adoptedFd.get(), static_cast<std::uint64_t>(adopted.st_size));
    if (!record || record->url != url || record->validator.empty() ||
        ::ftruncate(adoptedFd.get(), static_cast<off_t>(record->bodySize)) != 0 ||
        ::lseek(adoptedFd.get(), static_cast<off_t>(record->bodySize), SEEK_SET) < 0) {
        startAfresh();
        return std::nullopt;
    }
    // O_NONBLOCK stays: it has no effect on a regular file.
    ::close(std::exchange(m_fd, -1)); // the empty file the rename replaced
    setFile(adoptedFd.release());
    m_written = record->bodySize;
    return record;
}

void DownloadTarget::keep(const std::string& url, const std::string& validator,
                          std::uint64_t fileLength) {
    if (m_inPlace || m_fd < 0) {
        discard();
        return;
    }
    const std::optional<std::string> trailer =
        keptPartTrailer(m_fd, KeptPartRecord{url, validator, fileLength, m_written});
    const bool closed = trailer && platform::writeAll(m_fd, trailer->data(), trailer->size()) &&
                        (::close(std::exchange(m_fd, -1)) == 0 || errno == EINTR);
    const std::string keptName = partFileName(m_name, kKeptName);
    if (!closed || ::renameat(dirFd(), m_partName.c_str(), dirFd(), keptName.c_str()) != 0) {
        discard();
        return;
    }
    m_partName.clear();
}

void DownloadTarget::discardKept(const std::string& destination) {
    ::unlink(keptPathBeside(replacedPath(destination)).c_str());
}

bool DownloadTarget::restart() {
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) < 0) {
        return false;
    }
    m_written = 0;
    return true;
}

WriteResult DownloadTarget::write(const char* data, std::size_t length) {
    const std::optional<std::uint64_t> limit = sizeLimit();
    if (limit && m_written + length > *limit) {
        return WriteResult::SizeLimitReached;
    }
    if (!m_freeSpace->allows(length)) {
        return WriteResult::ReserveReached;
    }
    if (!platform::writeAll(m_fd, data, length)) {
        return WriteResult::Failed;
    }
    m_written += length;
    return WriteResult::Written;
}

bool DownloadTarget::commit() {
    if (m_unnamed) {
        return true; // its bytes are read back through the descriptor
    }
    // Linux closes the descriptor even when close() is interrupted.
    const bool closed = ::close(std::exchange(m_fd, -1)) == 0 || errno == EINTR;
    if (!closed ||
        (!m_inPlace && ::renameat(dirFd(), m_partName.c_str(), dirFd(), m_name.c_str()) != 0)) {
        const int error = errno;
        discard();
        errno = error;
        return false;
    }
    m_partName.clear();
    return true;
}

void DownloadTarget::discard() {
    if (m_fd >= 0) {
        ::close(std::exchange(m_fd, -1));
    }
    if (!m_partName.empty()) {
        ::unlinkat(dirFd(), m_partName.c_str(), 0);
        m_partName.clear();
    }
}

} // namespace update

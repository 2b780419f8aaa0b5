#include "archive_unpacker.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

#include <archive.h>
#include <archive_entry.h>

#include "entry_guard.h"
#include "member_name.h"
#include "platform/contained_path.h"
#include "platform/debug_trace.h"
#include "platform/file_descriptor.h"
#include "target_folder.h"
#include "utf8_thread_locale.h"

namespace unzip {
namespace {

constexpr size_t kReadBlockSize = 1 << 20;

struct ReaderDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

void traceArchiveError(std::string_view what, std::string_view name, archive* reader) {
    std::string line = "unzip: ";
    line += what;
    line += ' ';
    line += name;
    if (const char* detail = archive_error_string(reader)) {
        line += ": ";
        line += detail;
    }
    platform::debugTrace(line);
}

// A reader that knows only the archive formats games ship in. Without mtree, raw
// or "empty" support, a text file, an empty file or a lone compressed file is
// not an archive. Only filters built into libarchive: lzop, grzip and lrzip
// would run outside programs on data from the network.
Reader openReader(int fd, const std::string& archivePath) {
    Reader reader(archive_read_new());
    archive* a = reader.get();
    archive_read_support_format_7zip(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_zip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_compress(a);
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_lz4(a);
    archive_read_support_filter_lzip(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_zstd(a);
    if (archive_read_open_fd(a, fd, kReadBlockSize) != ARCHIVE_OK) {
        traceArchiveError("not an archive:", archivePath, a);
        return nullptr;
    }
    return reader;
}

// Compression wraps tar only; the uncompressed stream counts as one filter.
bool isArchiveLayering(archive* reader) {
    return archive_filter_count(reader) <= 1 ||
           (archive_format(reader) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
}

MemberTimes timesOf(archive_entry* entry) {
    MemberTimes times;
    if (archive_entry_atime_is_set(entry)) {
        times.accessed = timespec{archive_entry_atime(entry), archive_entry_atime_nsec(entry)};
    }
    if (archive_entry_mtime_is_set(entry)) {
        times.modified = timespec{archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)};
    }
    return times;
}

// How one member went, and whether the unpacking can go on.
enum class MemberOutcome {
    Unpacked,
    Failed,        // this member only; the next one is read
    ArchiveBroken, // nothing more can be read
    NoSpace,
    Cancelled,
};

MemberOutcome outcomeOf(WriteStatus status) {
    switch (status) {
    case WriteStatus::Written:
        return MemberOutcome::Unpacked;
    case WriteStatus::Refused:
    case WriteStatus::Failed:
        return MemberOutcome::Failed;
    case WriteStatus::NoSpace:
        return MemberOutcome::NoSpace;
    }
    return MemberOutcome::Failed;
}

// A member path from the archive's text in normal form ("a/b"), or nullopt (and
// a trace line) when it is absolute or climbs with "..".
std::optional<std::string> containedMemberPath(const char* raw) {
    if (!raw) {
        refusal("(a name that cannot be read)", "not in the character set the archive declares");
        return std::nullopt;
    }
    const std::string name = memberName(raw);
    if (!isContainedPath(name)) {
        refusal(name, "an absolute path or one that climbs out of the folder");
        return std::nullopt;
    }
    return platform::normalRelativePath(name);
}

// One pass over an archive's members into a target folder.
class Unpacking {
public:
    Unpacking(archive* reader, TargetFolder& target, double totalBytes,
              const std::function<void(float)>& onProgress, const std::atomic<bool>& cancelled)
        : m_reader(reader)
        , m_target(target)
        , m_totalBytes(totalBytes)
        , m_onProgress(onProgress)
        , m_cancelled(cancelled) {}

    UnpackResult run() {
        bool complete = true;
        for (bool first = true;; first = false) {
            if (m_cancelled) {
                return UnpackResult::Cancelled;
            }
            archive_entry* entry = nullptr;
            const int r = archive_read_next_header(m_reader, &entry);
            if (r == ARCHIVE_EOF) {
                return complete ? UnpackResult::Done : UnpackResult::Failed;
            }
            if (r == ARCHIVE_FATAL) {
                traceArchiveError("cannot read the archive", "", m_reader);
                return UnpackResult::Failed;
            }
            if (first && !isArchiveLayering(m_reader)) {
                platform::debugTrace("unzip: not an archive: a compressed file other than a tar");
                return UnpackResult::Failed;
            }
            if (r != ARCHIVE_OK) {
                traceArchiveError("member header", "", m_reader);
            }
            // After ARCHIVE_FAILED the header is unusable but the next one can be read.
            const MemberOutcome outcome =
                r == ARCHIVE_FAILED ? MemberOutcome::Failed : unpackMember(entry);
            switch (outcome) {
            case MemberOutcome::Unpacked:
                break;
            case MemberOutcome::Failed:
                complete = false;
                if (!discardData()) {
                    return UnpackResult::Cancelled;
                }
                break;
            case MemberOutcome::ArchiveBroken:
                return UnpackResult::Failed;
            case MemberOutcome::NoSpace:
                return UnpackResult::NoSpace;
            case MemberOutcome::Cancelled:
                return UnpackResult::Cancelled;
            }
            reportProgress();
        }
    }

private:
    MemberOutcome unpackMember(archive_entry* entry) {
        const std::optional<std::string> path = containedMemberPath(archive_entry_pathname(entry));
        if (!path) {
            return MemberOutcome::Failed;
        }
        if (const char* rawExisting = archive_entry_hardlink(entry)) {
            const std::optional<std::string> existing = containedMemberPath(rawExisting);
            if (!existing) {
                return MemberOutcome::Failed;
            }
            if (existing->empty() || path->empty()) {
                return outcomeOf(refusal(*path, "a hard link to or at the folder itself"));
            }
            return outcomeOf(m_target.createHardLink(*path, *existing));
        }
        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            return outcomeOf(
                m_target.createFolder(*path, archive_entry_perm(entry), timesOf(entry)));
        case AE_IFREG:
            return path->empty() ? outcomeOf(refusal(".", "a file in the folder's own place"))
                                 : unpackFile(entry, *path);
        case AE_IFLNK: {
            const char* target = archive_entry_symlink(entry);
            if (!target || path->empty()) {
                return outcomeOf(refusal(*path, "a link without text or in the folder's place"));
            }
            return outcomeOf(m_target.createSymlink(*path, memberName(target)));
        }
        default:
            return outcomeOf(refusal(*path, "neither a file, a folder nor a link"));
        }
    }

    MemberOutcome unpackFile(archive_entry* entry, const std::string& path) {
        std::unique_ptr<MemberFile> file;
        if (const WriteStatus status = m_target.createFile(path, archive_entry_perm(entry), file);
            status != WriteStatus::Written) {
            return outcomeOf(status);
        }
        while (true) {
            if (m_cancelled) {
                return MemberOutcome::Cancelled;
            }
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(m_reader, &block, &size, &offset);
            if (r == ARCHIVE_EOF) {
                break;
            }
            // A bad checksum is reported as a warning at the end of the data.
            if (r != ARCHIVE_OK) {
                traceArchiveError("cannot read", path, m_reader);
                return r == ARCHIVE_FATAL ? MemberOutcome::ArchiveBroken : MemberOutcome::Failed;
            }
            if (const WriteStatus status = file->write(block, size, offset);
                status != WriteStatus::Written) {
                return outcomeOf(status);
            }
            reportProgress();
        }
        // A sparse member's data may end in a hole that only its size tells.
        const std::optional<std::int64_t> sparseSize =
            archive_entry_sparse_count(entry) > 0 && archive_entry_size_is_set(entry)
                ? std::optional<std::int64_t>(archive_entry_size(entry))
                : std::nullopt;
        return outcomeOf(file->commit(timesOf(entry), sparseSize));
    }

    // Reads past the rest of a member that is not unpacked. The next header
    // would skip it too, but a refused member of gigabytes takes seconds to
    // decompress: read here, a stop request is seen within one block. False when
    // one was.
    bool discardData() {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        while (!m_cancelled) {
            // At its end, or an error the next header reports.
            if (archive_read_data_block(m_reader, &block, &size, &offset) != ARCHIVE_OK) {
                return true;
            }
            reportProgress();
        }
        return false;
    }

    void reportProgress() {
        if (m_totalBytes > 0) {
            const double consumed = static_cast<double>(archive_filter_bytes(m_reader, -1));
            m_onProgress(static_cast<float>(std::min(1.0, consumed / m_totalBytes)));
        }
    }

    archive* m_reader;
    TargetFolder& m_target;
    double m_totalBytes;
    const std::function<void(float)>& m_onProgress;
    const std::atomic<bool>& m_cancelled;
};

} // namespace

UnpackResult unpackArchive(const std::string& archivePath,
                           const std::function<void(float)>& onProgress,
                           const std::atomic<bool>& cancelled) {
    const Utf8ThreadLocale utf8Names;
    // O_NONBLOCK: a FIFO in the archive's place must not keep us waiting for a writer.
    const platform::FileDescriptor file(
        ::open(archivePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        platform::debugTrace("unzip: not a regular file: " + archivePath);
        return UnpackResult::Failed;
    }
    const Reader reader = openReader(file.get(), archivePath);
    if (!reader) {
        return UnpackResult::Failed;
    }
    std::error_code error;
    TargetFolder target(std::filesystem::current_path(error));
    if (error || !target.isOpen()) {
        platform::debugTrace("unzip: cannot open the current directory");
        return UnpackResult::Failed;
    }
    Unpacking unpacking(reader.get(), target, static_cast<double>(status.st_size), onProgress,
                        cancelled);
    const UnpackResult result = unpacking.run();
    if (result == UnpackResult::Cancelled) {
        platform::debugTrace("unzip: stopped on request");
    } else if (result == UnpackResult::NoSpace) {
        platform::debugTrace("unzip: stopped before the disk's free space fell below its reserve");
    }
    const bool settled = target.finish();
    return result == UnpackResult::Done && !settled ? UnpackResult::Failed : result;
}

} // namespace unzip

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_descriptor.h"
#include "platform/free_space.h"
#include "update/engine/download/kept_part_record.h"

namespace update {

enum class TargetError {
    None,
    TempDirectory, // the temporary directory is missing or not a directory
    TempName,      // no unique temporary file could be created in it
};

enum class WriteResult {
    Written,
    Failed,          // the system refused the write; errno tells why
    ReserveReached,  // writing would leave less than the reserve free on the disk
    SizeLimitReached // the file would grow past sizeLimit()
};

// The local side of one download: where its bytes are written while it runs and
// how they become the file the caller asked for. Whatever does not end in
// commit() or keep() (a failure, a cancellation, a refusal) is removed again
// when the target is destroyed, so a download leaves no partial file behind but
// one it keeps on purpose, and never harms the file it was to replace. Used by
// one thread.
class DownloadTarget {
public:
    // A download that replaces the file at `destination` (a full path). The
    // bytes go to a new hidden file beside it, ".NAME.part-XXXXXX" (NAME the
    // destination's name, cut to fit a file name; X letters and digits), which
    // commit() renames over the destination. Nothing is created before open().
    explicit DownloadTarget(std::string destination);

    // A download without a local name: a new empty file "kivXXXXXX" in the
    // temporary directory ($TMPDIR, else /tmp), written in place, at most
    // kTemporaryFileLimit bytes. It stays after a commit(), for the caller.
    // `target` is set only on success.
    static TargetError newTemporaryFile(std::optional<DownloadTarget>& target);

    // A download the caller takes as bytes (readBack): a file in the temporary
    // directory that has no name from the moment it is made (O_TMPFILE, or a new
    // "kivXXXXXX" removed at once where the file system cannot), so that nothing
    // is left behind even when the process is killed. Its path is empty; it is
    // written in place, at most kTemporaryFileLimit bytes, and stays open after a
    // commit() until the target is destroyed.
    static TargetError newUnnamedFile(std::optional<DownloadTarget>& target);

    // Index files and update lists are a few kilobytes; a server that sends an
    // endless body for one must not fill the temporary directory.
    static constexpr std::uint64_t kTemporaryFileLimit = 16u << 20;

    ~DownloadTarget();
    DownloadTarget(DownloadTarget&& other) noexcept;
    DownloadTarget& operator=(DownloadTarget&&) = delete;
    DownloadTarget(const DownloadTarget&) = delete;
    DownloadTarget& operator=(const DownloadTarget&) = delete;

    // The path the caller gets when the download succeeds: the destination, or
    // the temporary file.
    const std::string& path() const { return m_path; }

    // Most bytes the file may hold; nullopt: no limit but the disk's reserve.
    std::optional<std::uint64_t> sizeLimit() const;

    // Makes the file the body is written to. For a destination: a destination
    // that is a folder is refused (EISDIR), and so is one named like the hidden
    // files of a download (EPERM: a list could otherwise plant kept bytes of its
    // choosing); through a link, the link's target is replaced; missing parent
    // folders are created; a replaced file's permission bits are kept. The folder
    // is held open from here on, so every later step (adopting, keeping,
    // committing) happens in it, whatever its path leads to by then. False with
    // errno set.
    bool open();

    // The download continues a kept file (see keep()), when one of `url` lies
    // beside the destination: claims it (one rename, so no other download can
    // write it too), opens it in place of a new file and returns its record;
    // size() then counts its bytes. nullopt, with a new empty file open or
    // nothing made, when there is none for `url`.
    //
    // The folder may be shared, so whatever lies under the kept name is hostile
    // until shown otherwise: only a regular file with no other name, owned by
    // the user Update runs as, whose bytes match its record, is continued,
    // checked before the rename and again on the descriptor after it (opened
    // without following a link and without blocking on a FIFO). Anything else
    // is dropped: its name removed (never what a link or another name leads
    // to), or, for a folder, left alone.
    std::optional<KeptPartRecord> adoptKept(const std::string& url);

    // The body stopped part-way and the server can send the rest: closes the file
    // and leaves it beside the destination, hidden, as ".NAME.part-kept" with a
    // record of `url`, `validator`, the whole file's `fileLength` and its bytes,
    // for adoptKept() of a later download. A destination's file only; anything
    // else is discarded.
    void keep(const std::string& url, const std::string& validator, std::uint64_t fileLength);

    // Removes the kept file of `destination`, if any: a download that must not
    // continue it.
    static void discardKept(const std::string& destination);

    // The response starts over from the first byte: empties the file. False
    // with errno set.
    bool restart();

    // Bytes in the file: those written, and those of an adopted kept file.
    std::uint64_t size() const { return m_written; }

    // The open file, for reading back what was written; -1 before open().
    int fd() const { return m_fd; }

    // The bytes of a committed unnamed file (newUnnamedFile). False when they
    // cannot be read back.
    bool readBack(std::string& bytes) const;

    // A file without a local name (newTemporaryFile), written where it stays.
    bool temporary() const { return m_inPlace; }

    // Appends `length` bytes after open(). Asks the file system for its free
    // space only every few megabytes (platform::FreeSpaceGuard).
    WriteResult write(const char* data, std::size_t length);

    // The whole body has been written: closes the file (an unnamed one stays
    // open for readBack) and, for a destination, renames it over the destination. Not flushed to
    // the disk first: that would cost a gigabyte's download seconds, and a file lost to a power cut
    // is fetched again by the next update. False with errno set (the written file removed, the
    // destination untouched).
    bool commit();

    // Closes and removes what was written; the destination stays as it was. The
    // destructor does the same for a target that was not committed.
    void discard();

private:
    DownloadTarget(std::string path, int fd);
    void setFile(int fd);
    // The folder names are relative to: the destination's once open; for the
    // temporary file, whose name is a full path, none.
    int dirFd() const;
    // Drops what the claim of a kept file brought in and opens a new empty file.
    void startAfresh();

    std::string m_path;                // the destination, or the temporary file
    platform::FileDescriptor m_folder; // the replaced file's folder, once open
    std::string m_name;                // the replaced file's name in m_folder
    std::string m_partName;            // the file being written; empty when none was made
    bool m_inPlace = false;            // the temporary file: written where it stays
    bool m_unnamed = false;            // a temporary file without a name (newUnnamedFile)
    int m_fd = -1;
    std::uint64_t m_written = 0;
    std::optional<platform::FreeSpaceGuard> m_freeSpace;
};

} // namespace update

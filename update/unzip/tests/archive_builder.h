#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace unzip_test {

// One member of an archive made with libarchive's writer: every kind of entry a
// tar can hold, with the name's bytes exactly as given.
struct ArchiveMember {
    enum class Kind { File, Folder, Symlink, HardLink, CharDevice, Fifo };
    std::string name;
    std::string content; // a file's data; a link's target (a hard link's: a member name)
    Kind kind = Kind::File;
    mode_t permissions = 0644;
};

// An archive of `members` in one of libarchive's formats (ARCHIVE_FORMAT_*),
// compressed with `filter` (ARCHIVE_FILTER_*).
std::string buildArchive(const std::vector<ArchiveMember>& members, int format, int filter);

// A member of a gzip-compressed tar: `content`, then `zeros` zero bytes.
struct TarFile {
    std::string name;
    std::string content;
    std::uint64_t zeros = 0;
};

// A .tar.gz of `files`, built in a fraction of a second however many gigabytes
// of zeros it holds: one compressed megabyte of zeros is repeated as often as
// needed. Its members take as long to unpack as any others of their size.
std::string buildZeroTarGz(const std::vector<TarFile>& files);

} // namespace unzip_test

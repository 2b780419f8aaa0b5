#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace unzip {

enum class UnpackResult {
    Done,      // every member unpacked
    Failed,    // not an archive, damaged, unreadable, or a member refused or not written
    Cancelled, // stopped on request
    NoSpace,   // stopped before the disk's free space fell below its reserve
};

// Unpacks every member of `archivePath` into the current directory, keeping the
// archive's folders and replacing existing files. The archive must be a regular
// file in zip, rar, rar5, 7z or tar format, a tar possibly compressed (gzip,
// bzip2, xz, lzma, lzip, zstd, lz4, compress); anything else fails and writes
// nothing. Only regular files, folders and links that stay inside the directory
// are unpacked (see TargetFolder); any other member is refused, makes the result
// Failed, and the unpacking goes on with the next one. A regular member replaces
// its file only once its data is complete and verified, so a member that fails,
// is cancelled or runs out of space leaves the file of its name as it was.
// `onProgress` gets the fraction of the archive's bytes consumed so far (0 to 1),
// after every block. Setting `cancelled` (from any thread) stops the unpacking
// within one block: Cancelled. Problems are written to the debug trace.
UnpackResult unpackArchive(const std::string& archivePath,
                           const std::function<void(float)>& onProgress,
                           const std::atomic<bool>& cancelled);

} // namespace unzip

#pragma once

// The unpacking library Update loads by name at run time. Every function takes
// the archive's path (UTF-8, relative to the current directory or absolute), and
// they may be called at the same time from different threads.
#define UNZIP_EXPORT __attribute__((visibility("default")))

extern "C" {

// Results of OnUpdateFile. Libraries of other makers return 0 or -1 only.
enum : int {
    kUnzipDone = 0,       // every member unpacked
    kUnzipFailed = -1,    // not an archive, damaged, or a member refused
    kUnzipCancelled = -2, // stopped on request
    kUnzipNoSpace = -3,   // stopped before the disk's free space fell below its reserve
};

// Unpacks the archive (zip, rar, rar5, 7z, or tar, possibly compressed) into the
// current directory, keeping its folders. Only regular files, folders and links
// that stay inside the directory are unpacked; an existing file is replaced only
// by a member whose data is complete and verified. Returns kUnzipDone when every
// member was unpacked; kUnzipFailed when the path is not an archive (or null),
// the archive is damaged, or a member was refused or could not be written (the
// other members are unpacked); kUnzipCancelled after UnzipCancel; kUnzipNoSpace
// when the disk's free space would have fallen below its reserve. After the last
// three the member being written is left out and nothing half-written remains;
// members unpacked before it stay.
UNZIP_EXPORT int OnUpdateFile(const char* archivePath);

// The fraction (0.0 to 1.0) of the archive's bytes consumed by the OnUpdateFile
// call that unpacks this path; 0.0 before it starts, 1.0 once it has returned.
UNZIP_EXPORT float UnzipComplete(const char* archivePath);

// Asks the OnUpdateFile calls that unpack this path (the same text) to stop:
// they return kUnzipCancelled within a fraction of a second, even in the middle
// of a large member. Returns at once. Does nothing when no call unpacks the path,
// so a caller that may ask before the call has started asks again while it runs.
UNZIP_EXPORT void UnzipCancel(const char* archivePath);
}

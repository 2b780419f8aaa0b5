#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace update {

// What a download that failed part-way leaves at the end of the bytes it kept,
// so that a later try can ask the server for the rest: the URL they came from,
// the validator (strong ETag or Last-Modified) the server sent with them, the
// whole file's length, and the kept bytes' own size and SHA-256. Written into
// the kept file itself rather than beside it, so that one rename hands a
// download both the bytes and what they are.
//
// The size and digest make the bytes Update's own: bytes changed, added or cut
// after they were kept (by anyone with write access to the folder) no longer
// match, and the file is fetched whole again. Files kept by Update before the
// trailer had them end in another mark and are dropped the same way.
struct KeptPartRecord {
    std::string url;
    std::string validator;
    std::uint64_t fileLength = 0; // of the whole file, as the server's first answer gave it
    std::uint64_t bodySize = 0;   // the kept bytes, before the record
};

// The bytes to append after the first `record.bodySize` bytes of `fd`, which is
// open for reading: hashes those bytes, reading them back (a second or so per
// gigabyte, once, when a download gives up). nullopt when they cannot be read.
std::optional<std::string> keptPartTrailer(int fd, const KeptPartRecord& record);

// Reads the record at the end of the file `fd` of `fileSize` bytes and checks the
// bytes before it against the record's size and digest. nullopt when the file
// does not end in a record, or its bytes are not the ones the record describes.
std::optional<KeptPartRecord> readKeptPartRecord(int fd, std::uint64_t fileSize);

} // namespace update

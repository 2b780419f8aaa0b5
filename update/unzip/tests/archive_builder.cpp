/*
 * Builds test archives in memory. buildArchive drives libarchive's writer over a list of members
 * and uses fileType to map each member's kind to an entry type. buildZeroTarGz writes the ustar
 * headers itself with tarHeader. It feeds those headers, the members' bytes and all their zero
 * padding through ZeroTarCompressor. That compressor reuses one compressed megabyte of zeros and
 * keeps a running CRC and length for the gzip trailer. finish must come after the last add,
 * because it ends the deflate stream and appends that trailer.
 */
#include "archive_builder.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <stdexcept>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

namespace unzip_test {
namespace {

// A hard link becomes a regular-file entry here; buildArchive sets the member it names separately.
int fileType(ArchiveMember::Kind kind) {
    switch (kind) {
    case ArchiveMember::Kind::File:
    case ArchiveMember::Kind::HardLink:
        return AE_IFREG;
    case ArchiveMember::Kind::Folder:
        return AE_IFDIR;
    case ArchiveMember::Kind::Symlink:
        return AE_IFLNK;
    case ArchiveMember::Kind::CharDevice:
        return AE_IFCHR;
    case ArchiveMember::Kind::Fifo:
        return AE_IFIFO;
    }
    // Reached only by a value outside the enumerators.
    return AE_IFREG;
}

// Tar headers and member data are laid out in 512-byte blocks, with data padded up to a multiple
// of this.
constexpr std::size_t kTarBlock = 512;

// A ustar header for a regular file of `size` bytes.
std::string tarHeader(const std::string& name, std::uint64_t size) {
    std::string header(kTarBlock, '\0');
    // Writes value as width − 1 zero-padded octal digits followed by a NUL, filling the field
    // exactly: 0644 in the 8-byte mode field becomes seven digits and a NUL.
    const auto octal = [&header](std::size_t at, std::size_t width, std::uint64_t value) {
        std::snprintf(header.data() + at, width, "%0*llo", static_cast<int>(width - 1),
                      static_cast<unsigned long long>(value));
    };
    // Names longer than 100 bytes are cut, and a name of exactly 100 bytes gets no closing NUL.
    std::memcpy(header.data(), name.data(), std::min<std::size_t>(name.size(), 100));
    octal(100, 8, 0644);
    octal(108, 8, 0);
    octal(116, 8, 0);
    // Eleven octal digits hold at most 8^11 − 1 = 2^33 − 1, so the 12-byte size field takes octal
    // only below 2^33.
    if (size < (std::uint64_t{1} << 33)) {
        octal(124, 12, size);
    } else { // the base-256 form of GNU tar, for sizes octal cannot hold
        header[124] = static_cast<char>(0x80);
        for (int i = 0; i < 8; ++i) {
            // Big-endian: the lowest byte of size lands at offset 135, the field's last byte.
            header[135 - i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
    }
    octal(136, 12, 0);
    header[156] = '0';
    std::memcpy(header.data() + 257,
                "ustar\0"
                "00",
                8);
    // The checksum is summed with its own field counted as eight spaces, so the field is filled
    // with spaces before summing.
    std::memset(header.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (const char c : header) {
        sum += static_cast<unsigned char>(c);
    }
    // Six digits and a NUL fill offsets 148–154, leaving byte 155 as one of the spaces set above.
    std::snprintf(header.data() + 148, 8, "%06o", sum);
    return header;
}

// A raw deflate stream of the tar, with its own gzip header and trailer: zlib's
// would count only the bytes it compressed itself.
class ZeroTarCompressor {
public:
    // Negative window bits make zlib emit raw deflate with no header or trailer of its own; the
    // ten fixed header bytes then open the output.
    ZeroTarCompressor() {
        if (deflateInit2(&m_stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("deflateInit2 failed");
        }
        m_out = std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    }
    ~ZeroTarCompressor() { deflateEnd(&m_stream); }
    // Not copyable: two copies would both end the same zlib stream in their destructors.
    ZeroTarCompressor(const ZeroTarCompressor&) = delete;
    ZeroTarCompressor& operator=(const ZeroTarCompressor&) = delete;

    // Compresses bytes into the output and folds their CRC and length into the trailer's running
    // totals.
    void add(const std::string& bytes, int flush = Z_NO_FLUSH) {
        m_out += compress(bytes, flush);
        count(bytes.size(), crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    }

    void addZeros(std::uint64_t size) {
        const std::string chunk(kChunk, '\0');
        const uLong chunkCrc = crc32_z(0, reinterpret_cast<const Bytef*>(chunk.data()), kChunk);
        // Pushes out whatever earlier adds left buffered, so the repeated chunks that follow start
        // at a full flush point.
        add({}, Z_FULL_FLUSH);
        // After a full flush the compressor starts afresh, so a chunk compresses to
        // the same bytes every time and those bytes refer to nothing before them.
        std::string compressedChunk;
        for (; size >= kChunk; size -= kChunk) {
            // Compressed only once, on the first whole megabyte, then appended as is; a size below
            // kChunk never compresses it at all.
            if (compressedChunk.empty()) {
                compressedChunk = compress(chunk, Z_FULL_FLUSH);
            }
            m_out += compressedChunk;
            // The copied bytes bypass add, so their precomputed CRC and length are counted here.
            count(kChunk, chunkCrc);
        }
        // The remainder below a megabyte goes through the ordinary path: for 2 MiB + 512, two
        // chunks are copied and 512 bytes are compressed here.
        add(std::string(size, '\0'));
    }

    std::string finish() {
        // Ends the deflate stream before the trailer is appended.
        add({}, Z_FINISH);
        for (const std::uint32_t value : {static_cast<std::uint32_t>(m_crc),
                                          static_cast<std::uint32_t>(m_size & 0xFFFFFFFFu)}) {
            for (int shift = 0; shift < 32; shift += 8) {
                m_out += static_cast<char>((value >> shift) & 0xFF);
            }
        }
        return std::move(m_out);
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;

    // Feeds all of bytes to deflate with the given flush mode and collects the output in 64 KiB
    // pieces.
    std::string compress(const std::string& bytes, int flush) {
        std::string out;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        m_stream.avail_in = static_cast<uInt>(bytes.size());
        char buffer[1 << 16];
        do {
            m_stream.next_out = reinterpret_cast<Bytef*>(buffer);
            m_stream.avail_out = sizeof buffer;
            deflate(&m_stream, flush);
            out.append(buffer, sizeof buffer - m_stream.avail_out);
        } while (m_stream.avail_out == 0 || m_stream.avail_in > 0);
        return out;
    }

    void count(std::uint64_t length, uLong crc) {
        // crc32_combine joins the CRCs of consecutive pieces. This lets the zero chunk's CRC be
        // computed once and reused for every copy.
        m_crc = crc32_combine(m_crc, crc, static_cast<z_off_t>(length));
        m_size += length;
    }

    z_stream m_stream{};
    std::string m_out;
    // These describe the uncompressed tar, not the compressed output.
    uLong m_crc = 0;
    std::uint64_t m_size = 0;
};

} // namespace

// Members are written in the order given. Every member gets the same fixed modification time,
// which the unpacking tests later check for.
std::string buildArchive(const std::vector<ArchiveMember>& members, int format, int filter) {
    // The writer converts names through the locale; UTF-8 keeps every byte.
    const std::string previousLocale = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // The writer fills this 16 MiB buffer and reports the bytes written in used, which trims the
    // result at the end.
    std::string bytes(16 << 20, '\0');
    size_t used = 0;
    archive* writer = archive_write_new();
    archive_write_set_format(writer, format);
    archive_write_add_filter(writer, filter);
    archive_write_open_memory(writer, bytes.data(), bytes.size(), &used);
    for (const auto& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_copy_pathname(entry, member.name.c_str());
        archive_entry_set_filetype(entry, static_cast<unsigned>(fileType(member.kind)));
        archive_entry_set_perm(entry, member.permissions);
        archive_entry_set_mtime(entry, 1'600'000'000, 0);
        switch (member.kind) {
        case ArchiveMember::Kind::File:
            // Only plain files carry data; links, devices, folders and FIFOs are written as
            // headers alone.
            archive_entry_set_size(entry, static_cast<la_int64_t>(member.content.size()));
            break;
        case ArchiveMember::Kind::Symlink:
            archive_entry_copy_symlink(entry, member.content.c_str());
            break;
        case ArchiveMember::Kind::HardLink:
            archive_entry_copy_hardlink(entry, member.content.c_str());
            break;
        case ArchiveMember::Kind::CharDevice:
            archive_entry_set_rdevmajor(entry, 1); // /dev/mem
            archive_entry_set_rdevminor(entry, 1);
            break;
        case ArchiveMember::Kind::Folder:
        case ArchiveMember::Kind::Fifo:
            break;
        }
        archive_write_header(writer, entry);
        if (member.kind == ArchiveMember::Kind::File) {
            archive_write_data(writer, member.content.data(), member.content.size());
        }
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    // Restores the caller's locale saved above.
    std::setlocale(LC_CTYPE, previousLocale.c_str());
    bytes.resize(used);
    return bytes;
}

// Each file's size in its header counts both its content and its zeros.
std::string buildZeroTarGz(const std::vector<TarFile>& files) {
    ZeroTarCompressor tar;
    for (const auto& file : files) {
        const std::uint64_t size = file.content.size() + file.zeros;
        tar.add(tarHeader(file.name, size) + file.content);
        // Pads to the next block boundary. A size of 700 gives 700 % 512 = 188, so 324 padding
        // bytes; a size of 1024 gives none. This padding goes out in the same call as the member's
        // own zeros.
        tar.addZeros(file.zeros + (kTarBlock - size % kTarBlock) % kTarBlock);
    }
    // Two zero blocks end a tar archive.
    tar.addZeros(2 * kTarBlock);
    return tar.finish();
}

} // namespace unzip_test

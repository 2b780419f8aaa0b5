#include "audio/engine/decoding/vorbis_headers.h"

#include <cstring>

#include <ogg/ogg.h>
#include <unistd.h>
#include <vorbis/codec.h>

namespace audio {
namespace {

constexpr long kReadBytes = 4096;
constexpr int kHeaderPackets = 3;

// The libogg and libvorbis states of one check, cleared however it ends.
class HeaderReader {
public:
    explicit HeaderReader(int descriptor)
        : m_descriptor(descriptor) {
        ogg_sync_init(&m_sync);
        vorbis_info_init(&m_info);
        vorbis_comment_init(&m_comment);
    }
    ~HeaderReader() {
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
        if (m_streamStarted) {
            ogg_stream_clear(&m_stream);
        }
        ogg_sync_clear(&m_sync);
    }
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;

    bool parse() {
        ogg_packet packet;
        if (!nextPacket(packet)) {
            return false; // no packet in what began as an Ogg page
        }
        if (packet.bytes < 7 || std::memcmp(packet.packet, "\x01vorbis", 7) != 0) {
            return true; // Opus, FLAC or another codec in Ogg
        }
        for (int header = 0; header < kHeaderPackets; ++header) {
            if ((header > 0 && !nextPacket(packet)) ||
                vorbis_synthesis_headerin(&m_info, &m_comment, &packet) != 0) {
                return false;
            }
        }
        return true;
    }

private:
    // The next packet of the first logical stream; false at the end of the file or
    // at a gap in the stream.
    bool nextPacket(ogg_packet& packet) {
        for (;;) {
            if (m_streamStarted) {
                const int result = ogg_stream_packetout(&m_stream, &packet);
                if (result != 0) {
                    return result > 0;
                }
            }
            ogg_page page;
            if (!nextPage(page)) {
                return false;
            }
            if (!m_streamStarted) {
                ogg_stream_init(&m_stream, ogg_page_serialno(&page));
                m_streamStarted = true;
            }
            ogg_stream_pagein(&m_stream, &page); // another stream's pages are refused
        }
    }

    bool nextPage(ogg_page& page) {
        for (;;) {
            const int result = ogg_sync_pageout(&m_sync, &page);
            if (result > 0) {
                return true;
            }
            if (result < 0) {
                continue; // skipped bytes that were no page
            }
            char* buffer = ogg_sync_buffer(&m_sync, kReadBytes);
            const ssize_t got = ::pread(m_descriptor, buffer, kReadBytes, m_offset);
            if (got <= 0) {
                return false;
            }
            m_offset += got;
            ogg_sync_wrote(&m_sync, static_cast<long>(got));
        }
    }

    int m_descriptor;
    off_t m_offset = 0;
    ogg_sync_state m_sync{};
    ogg_stream_state m_stream{};
    bool m_streamStarted = false;
    vorbis_info m_info{};
    vorbis_comment m_comment{};
};

} // namespace

bool vorbisHeadersParse(int descriptor) {
    // Only a file that begins with a page is taken for Ogg, as libsndfile does; others
    // are not searched for one.
    char capture[4];
    if (::pread(descriptor, capture, sizeof capture, 0) != sizeof capture ||
        std::memcmp(capture, "OggS", sizeof capture) != 0) {
        return true;
    }
    return HeaderReader(descriptor).parse();
}

} // namespace audio

#pragma once

// A file opened with libsndfile, read as float frames in the file's own rate and
// channel count. Owns the libsndfile handle and the file descriptor under it.

#include "audio/engine/decoding/stereo_mix.h"
#include "audio/engine/sound_engine.h"

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

struct SoundFileInfo {
    int rate = 0;     // frames a second
    int channels = 0; // samples a frame
    // Frames the file claims to hold at its own rate; kUnknownFrames when libsndfile
    // cannot tell.
    std::uint64_t frames = 0;
    // The container and codec (SF_FORMAT_TYPEMASK part of libsndfile's format).
    int container = 0;
    // Each channel's speaker, when the file has a channel map and more than two
    // channels; empty otherwise.
    std::vector<Speaker> speakers;
};

inline constexpr std::uint64_t kUnknownFrames = UINT64_MAX;

class SoundFile {
public:
    // Opens path for reading. fileNotFound when nothing is there; unreadableFile for a
    // folder, a device, a file that cannot be opened, an empty one or one whose header
    // is cut short or broken (Ogg Vorbis headers included, see vorbis_headers.h);
    // unsupportedFormat when libsndfile knows no such format or encoding. file is null
    // on any failure. Threads may open files at once: they take turns at libsndfile.
    static EngineResult open(const std::string& path, std::unique_ptr<SoundFile>& file);

    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    const SoundFileInfo& info() const { return m_info; }

    // Reads up to frameCount frames of info().channels samples into samples; answers
    // how many it read (0 at the end, or when the rest of the file cannot be decoded).
    std::size_t read(float* samples, std::size_t frameCount);

    // Moves to a frame at the file's own rate. false when libsndfile cannot go there
    // (past the end, or a file that cannot seek).
    bool seek(std::uint64_t frame);

private:
    SoundFile(SNDFILE* handle, const SoundFileInfo& info);

    SNDFILE* m_handle;
    SoundFileInfo m_info;
};

} // namespace audio

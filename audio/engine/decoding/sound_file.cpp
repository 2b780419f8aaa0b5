#include "audio/engine/decoding/sound_file.h"

#include "audio/engine/decoding/channel_map.h"
#include "audio/engine/decoding/vorbis_headers.h"

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace audio {
namespace {

// Opens without waiting for a writer (a FIFO would block an open for reading), then
// checks that a regular file with content is there before libsndfile sees it.
EngineResult openRegularFile(const std::string& path, int& descriptor) {
    descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == ENOENT || errno == ENOTDIR ? EngineResult::fileNotFound
                                                   : EngineResult::unreadableFile;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0 ||
        ::fcntl(descriptor, F_SETFL, 0) != 0) {
        ::close(descriptor);
        descriptor = -1;
        return EngineResult::unreadableFile;
    }
    return EngineResult::ok;
}

// libsndfile's public codes; anything else it reports is a more precise complaint
// about a header it recognised but could not read, so the file is broken rather than
// of an unknown kind.
EngineResult resultOfOpenError(int error) {
    switch (error) {
    case SF_ERR_UNRECOGNISED_FORMAT:
    case SF_ERR_UNSUPPORTED_ENCODING:
        return EngineResult::unsupportedFormat;
    default:
        return EngineResult::unreadableFile;
    }
}

} // namespace

EngineResult SoundFile::open(const std::string& path, std::unique_ptr<SoundFile>& file) {
    file.reset();
    int descriptor = -1;
    if (const EngineResult result = openRegularFile(path, descriptor); result != EngineResult::ok) {
        return result;
    }
    if (!vorbisHeadersParse(descriptor)) {
        ::close(descriptor);
        return EngineResult::unreadableFile;
    }
    SF_INFO sfInfo{};
    SNDFILE* handle = nullptr;
    int error = 0;
    {
        // libsndfile keeps a failed open's error in one global, so opens on different
        // threads would read each other's.
        static std::mutex openGuard;
        const std::lock_guard lock(openGuard);
        // libsndfile owns the descriptor from here: it closes it in sf_close, and also
        // when it refuses the file (1.2.0 does even when asked not to), so closing it
        // again here would close it twice, or another thread's file opened in between
        // under the same number.
        handle = sf_open_fd(descriptor, SFM_READ, &sfInfo, SF_TRUE);
        error = handle == nullptr ? sf_error(nullptr) : 0;
    }
    if (handle == nullptr) {
        return resultOfOpenError(error);
    }
    SoundFileInfo info;
    info.rate = sfInfo.samplerate;
    info.channels = sfInfo.channels;
    info.frames = sfInfo.frames < 0 || sfInfo.frames == SF_COUNT_MAX
                      ? kUnknownFrames
                      : static_cast<std::uint64_t>(sfInfo.frames);
    info.container = sfInfo.format & SF_FORMAT_TYPEMASK;
    info.speakers = speakersOf(handle, info.channels);
    file.reset(new SoundFile(handle, info));
    return EngineResult::ok;
}

SoundFile::SoundFile(SNDFILE* handle, const SoundFileInfo& info)
    : m_handle(handle)
    , m_info(info) {}

SoundFile::~SoundFile() {
    sf_close(m_handle);
}

std::size_t SoundFile::read(float* samples, std::size_t frameCount) {
    const sf_count_t got = sf_readf_float(m_handle, samples, static_cast<sf_count_t>(frameCount));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool SoundFile::seek(std::uint64_t frame) {
    if (frame > static_cast<std::uint64_t>(SF_COUNT_MAX)) {
        return false;
    }
    return sf_seek(m_handle, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
}

} // namespace audio

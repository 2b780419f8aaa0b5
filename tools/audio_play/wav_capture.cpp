#include "wav_capture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/write_all.h"
#include "wav_file.h"

namespace audio_play {
namespace {

// SDL's disk driver writes the samples in the machine's byte order, and a WAV file
// holds them little-endian: they are copied as they are.
static_assert(std::endian::native == std::endian::little);

std::string withReason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// A fresh file made from pattern (ending in XXXXXX, replaced by the name it got).
platform::FileDescriptor makeUnique(std::string& pattern) {
    return platform::FileDescriptor(::mkostemp(pattern.data(), O_CLOEXEC));
}

// Copies bytes from `from` to `to`; the problem, or nothing when all were copied.
std::optional<std::string> copyBytes(int from, int to, std::uint64_t bytes,
                                     const std::string& target) {
    std::array<unsigned char, 64 * 1024> buffer{};
    while (bytes > 0) {
        const std::size_t wanted = std::min<std::uint64_t>(bytes, buffer.size());
        const ssize_t got = ::read(from, buffer.data(), wanted);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return withReason("cannot read the capture");
        }
        if (got == 0) {
            return "the capture ended early";
        }
        if (!platform::writeAll(to, buffer.data(), static_cast<std::size_t>(got))) {
            return withReason("cannot write '" + target + "'");
        }
        bytes -= static_cast<std::uint64_t>(got);
    }
    return std::nullopt;
}

// The permissions a plain new file gets here (mkstemp makes its files private).
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::unique_ptr<WavCapture> WavCapture::begin(const std::string& out, std::string* problem) {
    struct stat status {};
    if (::stat(out.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        *problem = "'" + out + "' is a folder, not a file to write";
        return nullptr;
    }
    std::string scratch = out + ".raw-XXXXXX";
    if (!makeUnique(scratch).isOpen()) {
        *problem = withReason("cannot write beside '" + out + "'");
        return nullptr;
    }
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", scratch.c_str(), 1);
    // Real-time pacing stays on: a play list moves on by a wall-clock timer, and a
    // driver running ahead would fill each wait between tracks with minutes of silence.
    ::unsetenv("SDL_DISKAUDIODELAY");
    return std::unique_ptr<WavCapture>(new WavCapture(out, std::move(scratch)));
}

WavCapture::WavCapture(std::string out, std::string scratch)
    : m_out(std::move(out))
    , m_scratch(std::move(scratch)) {}

WavCapture::~WavCapture() {
    if (!m_scratch.empty()) {
        ::unlink(m_scratch.c_str());
    }
}

SaveResult WavCapture::save() {
    SaveResult result = writeOut();
    ::unlink(m_scratch.c_str());
    m_scratch.clear();
    return result;
}

SaveResult WavCapture::writeOut() const {
    const platform::FileDescriptor capture(::open(m_scratch.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!capture.isOpen() || ::fstat(capture.get(), &status) != 0) {
        return {SaveOutcome::Failed, withReason("cannot read the capture '" + m_scratch + "'")};
    }
    const auto captured = static_cast<std::uint64_t>(status.st_size);
    const std::uint32_t dataBytes = wavDataBytes(captured);
    std::string part = m_out + ".part-XXXXXX";
    platform::FileDescriptor wav = makeUnique(part);
    if (!wav.isOpen()) {
        return {SaveOutcome::Failed, withReason("cannot write beside '" + m_out + "'")};
    }
    const auto header = wavHeader(dataBytes);
    std::optional<std::string> problem;
    if (!platform::writeAll(wav.get(), header.data(), header.size())) {
        problem = withReason("cannot write '" + m_out + "'");
    } else {
        problem = copyBytes(capture.get(), wav.get(), dataBytes, m_out);
    }
    if (!problem && (::fchmod(wav.get(), newFileMode()) != 0 || wav.close() != 0)) {
        problem = withReason("cannot write '" + m_out + "'");
    }
    if (!problem && ::rename(part.c_str(), m_out.c_str()) != 0) {
        problem = withReason("cannot write '" + m_out + "'");
    }
    if (problem) {
        ::unlink(part.c_str());
        return {SaveOutcome::Failed, *problem};
    }
    if (dataBytes < captured / kWavFrameBytes * kWavFrameBytes) {
        return {SaveOutcome::Shortened, "'" + m_out + "' holds only the first " +
                                            std::to_string(dataBytes / kWavFrameBytes) +
                                            " frames: a WAV file holds no more"};
    }
    return {SaveOutcome::Saved, {}};
}

} // namespace audio_play

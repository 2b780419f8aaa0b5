#include "audio/engine/decoding/decoder.h"

#include "audio/engine/decoding/rate_converter.h"
#include "audio/engine/decoding/sound_file.h"
#include "audio/engine/decoding/stereo_mix.h"
#include "audio/engine/output_format.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace audio {
namespace {

// Frames read from the file at a time: the most the converter ever holds is what one
// chunk makes, whatever the file claims.
constexpr std::size_t kChunkFrames = 4096;
// Output frames SDL's resampler holds back (its filter's half width, and some).
constexpr std::size_t kResamplerWidth = 1024;
// Rates past the fastest studio rate are a broken header, not audio; so are rates
// below any telephone's, the lowest of which would make each byte of a file up to
// 44,100 output frames.
constexpr int kLeastRate = 1000;
constexpr int kMostRate = 384000;
// libsndfile 1.2.0's mp3 reads back zeros, then frames that differ from a plain read,
// for a while after a seek: up to 6,800 frames at 48000 Hz and 10,000 at 22050 or
// 24000 Hz (measured over every 997th frame of tones in each rate). Starting this far
// before the position and discarding up to it lands exactly, at the price of decoding
// a third of a second or so per seek.
constexpr std::uint64_t kMp3SeekPreRoll = 16384;
// A length past this many days is a header's false claim (FLAC's stream header has 36
// bits for it; libsndfile already cuts a wav's claim to the file's size): the length is
// then unknown, and reading finds the real end.
constexpr std::uint64_t kMostSeconds = 7ull * 24 * 3600;

StereoMix mixFor(const SoundFileInfo& info) {
    if (!info.speakers.empty()) {
        return StereoMix(info.speakers);
    }
    return StereoMix(info.channels,
                     info.container == SF_FORMAT_OGG ? ChannelOrder::vorbis : ChannelOrder::wave);
}

class FileDecoder final : public Decoder {
public:
    FileDecoder(std::unique_ptr<SoundFile> file, std::unique_ptr<RateConverter> converter,
                std::uint64_t frames)
        : m_file(std::move(file))
        , m_converter(std::move(converter))
        , m_frames(frames)
        , m_mix(mixFor(m_file->info()))
        , m_fileSamples(kChunkFrames * static_cast<std::size_t>(m_file->info().channels))
        , m_stereo(kChunkFrames * kFrameSamples) {}

    std::uint32_t lengthMilliseconds() const override {
        return static_cast<std::uint32_t>(knownFrames() * 1000 / rate());
    }

    std::uint64_t lengthFrames() const override { return outputFrames(knownFrames()); }

    std::size_t read(float* frames, std::size_t frameCount) override {
        std::size_t done = 0;
        while (done < frameCount) {
            const std::size_t got = m_converter->take(frames + done * kFrameSamples,
                                                      std::min(frameCount - done, framesLeft()));
            done += got;
            m_outputFrames += got;
            if (got == 0) {
                if (m_inputEnded) {
                    break;
                }
                refill();
            }
        }
        return done;
    }

    EngineResult seek(std::uint32_t milliseconds) override {
        restart();
        const std::uint64_t target = std::uint64_t{milliseconds} * rate() / 1000;
        if (m_frames != kUnknownFrames && target >= m_frames) {
            m_inputEnded = true;
            return EngineResult::ok;
        }
        const bool mp3 = m_file->info().container == SF_FORMAT_MPEG;
        const std::uint64_t start = mp3 ? target - std::min(target, kMp3SeekPreRoll) : target;
        if (!m_file->seek(start)) {
            // Past the real end of a file whose length was unknown or overstated.
            m_inputEnded = true;
            return EngineResult::ok;
        }
        discard(target - start);
        return EngineResult::ok;
    }

private:
    int rate() const { return m_file->info().rate; }

    // Frames at the file's rate in output frames, to the nearest: what the whole of
    // them reads as.
    std::uint64_t outputFrames(std::uint64_t fileFrames) const {
        const auto fileRate = static_cast<std::uint64_t>(rate());
        return (fileFrames * kOutputRate + fileRate / 2) / fileRate;
    }

    std::uint64_t knownFrames() const { return m_frames == kUnknownFrames ? 0 : m_frames; }

    void restart() {
        m_converter->clear();
        m_inputEnded = false;
        m_inputFrames = 0;
        m_outputFrames = 0;
    }

    // What the converter may still give: all it has until the input ends, then exactly
    // the input's length at the output rate.
    std::size_t framesLeft() const {
        if (!m_inputEnded) {
            return SIZE_MAX;
        }
        const std::uint64_t total = outputFrames(m_inputFrames);
        return static_cast<std::size_t>(total - std::min(total, m_outputFrames));
    }

    // Decodes the next chunk of the file into the converter; at the end of the file
    // (or of what can be decoded of it) lets the converter's last frames out.
    void refill() {
        const std::size_t got = m_file->read(m_fileSamples.data(), kChunkFrames);
        if (got == 0) {
            finishInput();
            return;
        }
        m_mix.mix(m_fileSamples.data(), got, m_stereo.data());
        if (!m_converter->put(m_stereo.data(), got)) {
            m_inputEnded = true;
            return;
        }
        m_inputFrames += got;
    }

    // SDL 2.26's resampler keeps back its filter's width of input even when flushed
    // (about 512 output frames), so silence follows the last frames to push them out;
    // framesLeft() then cuts the output at the input's true length.
    void finishInput() {
        std::fill(m_stereo.begin(), m_stereo.end(), 0.0f);
        const std::size_t tailFrames =
            kResamplerWidth * (static_cast<std::size_t>(rate()) / kOutputRate + 1);
        for (std::size_t put = 0; put < tailFrames; put += kChunkFrames) {
            m_converter->put(m_stereo.data(), std::min(kChunkFrames, tailFrames - put));
        }
        m_converter->finish();
        m_inputEnded = true;
    }

    void discard(std::uint64_t frameCount) {
        while (frameCount > 0) {
            const std::size_t got = m_file->read(
                m_fileSamples.data(),
                static_cast<std::size_t>(std::min<std::uint64_t>(frameCount, kChunkFrames)));
            if (got == 0) {
                m_inputEnded = true;
                return;
            }
            frameCount -= got;
        }
    }

    std::unique_ptr<SoundFile> m_file;
    std::unique_ptr<RateConverter> m_converter;
    std::uint64_t m_frames; // at the file's rate, or kUnknownFrames
    StereoMix m_mix;
    std::vector<float> m_fileSamples; // one chunk in the file's channel count
    std::vector<float> m_stereo;      // the same chunk mixed to stereo
    bool m_inputEnded = false;        // the file gives no more; the converter drains
    std::uint64_t m_inputFrames = 0;  // put into the converter since the last restart
    std::uint64_t m_outputFrames = 0; // taken from it since then
};

} // namespace

EngineResult Decoder::open(const std::string& path, std::unique_ptr<Decoder>& decoder) {
    decoder.reset();
    std::unique_ptr<SoundFile> file;
    if (const EngineResult result = SoundFile::open(path, file); result != EngineResult::ok) {
        return result;
    }
    const SoundFileInfo& info = file->info();
    if (info.channels < 1 || info.channels > kMostChannels || info.rate < kLeastRate ||
        info.rate > kMostRate) {
        return EngineResult::unsupportedFormat;
    }
    auto converter = std::make_unique<RateConverter>(info.rate);
    if (!converter->valid()) {
        return EngineResult::unsupportedFormat;
    }
    const std::uint64_t claimed = info.frames;
    const std::uint64_t frames =
        claimed <= kMostSeconds * static_cast<std::uint64_t>(info.rate) ? claimed : kUnknownFrames;
    decoder = std::make_unique<FileDecoder>(std::move(file), std::move(converter), frames);
    return EngineResult::ok;
}

} // namespace audio

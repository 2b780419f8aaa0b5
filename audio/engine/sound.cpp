#include "audio/engine/sound.h"

#include "audio/engine/output_format.h"

#include <algorithm>
#include <memory>

namespace audio {
namespace {

constexpr std::size_t kReadFrames = 16384;

// The whole file, or nothing when it claims or turns out to be longer than
// `capFrames`. Space is reserved for a claim within the cap; past it, the vector grows
// only with what is actually decoded, never on the header's word.
std::shared_ptr<std::vector<float>> decodeWhole(Decoder& decoder, std::size_t capFrames) {
    const std::uint64_t claimed = decoder.lengthFrames();
    if (claimed > capFrames) {
        return nullptr;
    }
    auto frames = std::make_shared<std::vector<float>>();
    // Room for the last, short read too, so a file as long as it claims never grows
    // the vector past its reservation (which would double it for a moment).
    frames->reserve((static_cast<std::size_t>(claimed) + kReadFrames) * kFrameSamples);
    std::size_t decoded = 0;
    while (true) {
        const std::size_t wanted = std::min(kReadFrames, capFrames + 1 - decoded);
        frames->resize((decoded + wanted) * kFrameSamples);
        const std::size_t read = decoder.read(frames->data() + decoded * kFrameSamples, wanted);
        decoded += read;
        if (decoded > capFrames) {
            return nullptr;
        }
        if (read < wanted) {
            break;
        }
    }
    frames->resize(decoded * kFrameSamples);
    // A file shorter than it claims (or of unknown length) leaves spare room worth
    // giving back; the last read's slack is not worth a copy.
    if (frames->capacity() - frames->size() > kReadFrames * kFrameSamples) {
        frames->shrink_to_fit();
    }
    return frames;
}

} // namespace

EngineResult loadSound(const std::string& path, std::size_t decodedSizeCap, Sound& sound) {
    std::unique_ptr<Decoder> decoder;
    const EngineResult opened = Decoder::open(path, decoder);
    if (opened != EngineResult::ok) {
        return opened;
    }
    const std::size_t capFrames = decodedSizeCap / (kFrameSamples * sizeof(float));
    std::shared_ptr<std::vector<float>> frames = decodeWhole(*decoder, capFrames);
    sound.path = path;
    sound.lengthMilliseconds = decoder->lengthMilliseconds();
    sound.memory = std::move(frames);
    if (sound.memory) {
        sound.lengthMilliseconds =
            static_cast<std::uint32_t>(framesToMilliseconds(sound.memory->size() / kFrameSamples));
    }
    return EngineResult::ok;
}

EngineResult openStream(const std::string& path, Sound& sound) {
    std::unique_ptr<Decoder> decoder;
    const EngineResult opened = Decoder::open(path, decoder);
    if (opened != EngineResult::ok) {
        return opened;
    }
    sound.path = path;
    sound.memory = nullptr;
    sound.lengthMilliseconds = decoder->lengthMilliseconds();
    return EngineResult::ok;
}

} // namespace audio

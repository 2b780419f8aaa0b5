#include "audio/engine/decoding/decoder.h"

namespace audio {

EngineResult Decoder::open(const std::string&, std::unique_ptr<Decoder>& decoder) {
    decoder.reset();
    return EngineResult::unsupportedFormat;
}

} // namespace audio

/*
 * Maps each EngineResult to a short readable message, as used in the decoder tests' failure
 * output.
 */
#include "audio/engine/sound_engine.h"

namespace audio {

const char* engineResultName(EngineResult result) {
    switch (result) {
    case EngineResult::ok:
        return "ok";
    case EngineResult::notInitialised:
        return "engine not initialised";
    case EngineResult::alreadyInitialised:
        return "engine already initialised";
    case EngineResult::invalidHandle:
        return "invalid handle";
    case EngineResult::fileNotFound:
        return "file not found";
    case EngineResult::unreadableFile:
        return "file cannot be read";
    case EngineResult::unsupportedFormat:
        return "not a supported audio format";
    case EngineResult::noFreeChannel:
        return "no free channel";
    case EngineResult::outputUnavailable:
        return "no audio output";
    case EngineResult::silentOutput:
        return "no sound device: playing into SDL's silent driver";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer,
    // so the function never returns null.
    return "unknown result";
}

} // namespace audio

#include "audio/engine/output_device.h"

#include "audio/engine/output_format.h"

#include <SDL.h>

namespace audio {
namespace {

// Frames per callback: about 23 ms, small enough for a prompt pause and stop.
constexpr Uint16 kDeviceFrames = 1024;

void SDLCALL pull(void* producer, Uint8* stream, int length) {
    const auto samples = static_cast<std::size_t>(length) / sizeof(std::int16_t);
    static_cast<FrameProducer*>(producer)->produce(
        std::span(reinterpret_cast<std::int16_t*>(stream), samples));
}

} // namespace

OutputDevice::~OutputDevice() {
    close();
}

EngineResult OutputDevice::open(FrameProducer& producer) {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (openDevice(producer)) {
            return EngineResult::ok;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // No device (a machine without sound, where ALSA opens but no device does): play
    // into nothing rather than fail, so the program runs the same without sound.
    if (SDL_AudioInit("dummy") == 0) {
        m_fallback = true;
        if (openDevice(producer)) {
            return EngineResult::silentOutput;
        }
        SDL_AudioQuit();
        m_fallback = false;
    }
    return EngineResult::outputUnavailable;
}

bool OutputDevice::openDevice(FrameProducer& producer) {
    SDL_AudioSpec wanted{};
    wanted.freq = kOutputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kOutputChannels;
    wanted.samples = kDeviceFrames;
    wanted.callback = pull;
    wanted.userdata = &producer;
    // No allowed changes: SDL converts to whatever the hardware takes, so the producer
    // always fills exactly this format.
    SDL_AudioSpec obtained{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0) {
        return false;
    }
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void OutputDevice::close() {
    if (m_device == 0) {
        return;
    }
    // Joins SDL's audio thread: the producer is not called after this.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    if (m_fallback) {
        SDL_AudioQuit();
        m_fallback = false;
    } else {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

} // namespace audio

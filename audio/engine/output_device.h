#pragma once

// The system's sound output through SDL2: a device that plays int16 stereo at
// kOutputRate and asks a producer for each buffer on SDL's audio thread. Without a
// usable device it plays into SDL's silent "dummy" driver, so opening only fails when
// SDL has no audio at all.

#include "audio/engine/sound_engine.h"

#include <cstdint>
#include <span>

namespace audio {

// Fills the device's buffers. Called on SDL's audio thread: must not block for long
// or allocate.
class FrameProducer {
public:
    virtual ~FrameProducer() = default;
    // Fills all of `output` (interleaved stereo int16).
    virtual void produce(std::span<std::int16_t> output) = 0;
};

class OutputDevice {
public:
    OutputDevice() = default;
    ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    // Opens the device named by SDL_AUDIODRIVER (SDL's choice without it), else the
    // dummy driver, and starts pulling from `producer`, which must outlive close().
    // Answers ok, silentOutput when it fell back to the dummy driver (pulling goes on,
    // and nothing is heard), or outputUnavailable when not even the dummy driver opens.
    EngineResult open(FrameProducer& producer);
    // Stops the device: after it returns, `producer` is no longer called. Harmless
    // when closed.
    void close();

private:
    bool openDevice(FrameProducer& producer);

    std::uint32_t m_device = 0; // SDL_AudioDeviceID; 0 when closed
    bool m_fallback = false;    // opened through SDL_AudioInit("dummy")
};

} // namespace audio

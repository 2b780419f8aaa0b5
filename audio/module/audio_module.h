#pragma once

// What all players of a process share: one engine started with 32 channels, the
// registry of players and the hidden object that pumps the engine on the thread that
// made the module.
//
// Threads: made, used and torn down on one thread, the host's (see CreateAudioPlay);
// only startPump may be called from the thread that constructs the QCoreApplication.

#include "audio/engine/sound_engine.h"
#include "audio/module/engine_pump.h"
#include "audio/player/player_registry.h"
#include "audio/trace/trace_log.h"

#include <functional>
#include <memory>

namespace audio {

// Shows that the engine could not start: a caption and a text, both UTF-8.
using InitFailureReport = std::function<void(const char* caption, const char* text)>;

class AudioModule {
public:
    static constexpr int kChannels = 32;

    // Initialises engine with kChannels channels. When that fails, or opens only SDL's
    // silent driver because there is no sound device, report is called once with what
    // the user is to be told, a trace line says why, and the module goes on (players
    // are made, and are not heard). The pump is made on this thread but not started.
    // Trace lines (see TraceLog) go to trace.
    AudioModule(std::unique_ptr<SoundEngine> engine, const InitFailureReport& report,
                TraceLog::Writer trace);
    ~AudioModule();
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    PlayerRegistry& registry() { return m_registry; }

    // Starts pumping the engine: at each end the engine announces, and once a second.
    // From the module's thread the pump starts at once; from another it starts when
    // the module's thread runs its loop. Does nothing after tearDown.
    void startPump();
    // Closes the engine (its output first, so its thread stops), then deletes the
    // hidden object with its timer and pending notices. Players stay: their calls
    // then reach a closed engine, which refuses them. A second call does nothing.
    void tearDown();

private:
    void reportStart(EngineResult started, const InitFailureReport& report);

    TraceLog m_trace;
    std::unique_ptr<SoundEngine> m_engine;
    PlayerRegistry m_registry;
    std::unique_ptr<EnginePump> m_pump;
};

} // namespace audio

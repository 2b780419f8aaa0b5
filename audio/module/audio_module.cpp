#include "audio/module/audio_module.h"

#include <string>
#include <utility>

#include <QMetaObject>

namespace audio {

AudioModule::AudioModule(std::unique_ptr<SoundEngine> engine, const InitFailureReport& report,
                         TraceLog::Writer trace)
    : m_trace(std::move(trace))
    , m_engine(std::move(engine))
    , m_registry(*m_engine, m_trace)
    , m_pump(std::make_unique<EnginePump>(*m_engine, m_registry)) {
    m_engine->setEndNotifier(m_pump->endNotifier());
    reportStart(m_engine->init(kChannels), report);
    m_registry.setEndOfTrackPoster(m_pump.get());
}

void AudioModule::reportStart(EngineResult started, const InitFailureReport& report) {
    if (started == EngineResult::ok) {
        return;
    }
    // Either way the user hears nothing: the user is told so in words, the host's log
    // gets the engine's reason.
    report("SoundSystem_Init", started == EngineResult::silentOutput
                                   ? "找不到声音设备，播放没有声音"
                                   : "SoundSystem_Init失败");
    m_trace.line(std::string("the sound engine started without sound: ") +
                 engineResultName(started));
}

AudioModule::~AudioModule() {
    tearDown();
}

void AudioModule::startPump() {
    if (m_pump == nullptr) {
        return;
    }
    EnginePump* pump = m_pump.get();
    // Direct on the pump's thread; queued to it from another, where the timer could
    // not be started.
    QMetaObject::invokeMethod(pump, [pump] { pump->start(); });
}

void AudioModule::tearDown() {
    if (m_pump == nullptr) {
        return;
    }
    m_registry.setEndOfTrackPoster(nullptr);
    m_engine->close();
    // The engine's notifier wakes the pump, which goes now.
    m_engine->setEndNotifier({});
    m_pump.reset();
}

} // namespace audio

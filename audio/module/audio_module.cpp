#include "audio/module/audio_module.h"

#include <utility>

#include <QMetaObject>

namespace audio {

AudioModule::AudioModule(std::unique_ptr<SoundEngine> engine, const InitFailureReport& report,
                         TraceLog::Writer trace)
    : m_trace(std::move(trace))
    , m_engine(std::move(engine))
    , m_registry(*m_engine, m_trace)
    , m_pump(std::make_unique<EnginePump>(*m_engine, m_registry)) {
    if (m_engine->init(kChannels) != EngineResult::ok) {
        report("SoundSystem_Init", "SoundSystem_Init失败");
    }
    m_registry.setEndOfTrackPoster(m_pump.get());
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
    m_pump.reset();
}

} // namespace audio

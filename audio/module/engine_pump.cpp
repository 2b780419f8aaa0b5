/*
 * Runs the engine's update on the pump's thread, driven by a one-second timer and, once start has
 * run, by a socket notifier on the wake signal that the engine raises when a channel ends.
 * End-of-track notices come back as posted events, which event() hands to the registry when the
 * loop next runs.
 */
#include "audio/module/engine_pump.h"

#include <QCoreApplication>
#include <QEvent>

namespace audio {
namespace {

const QEvent::Type kEndOfTrackEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class EndOfTrackEvent final : public QEvent {
public:
    explicit EndOfTrackEvent(PlayerId player)
        : QEvent(kEndOfTrackEvent)
        , m_player(player) {}
    PlayerId player() const { return m_player; }

private:
    PlayerId m_player;
};

} // namespace

EnginePump::EnginePump(SoundEngine& engine, PlayerRegistry& registry)
    : m_engine(engine)
    , m_registry(registry) {
    m_timer.setInterval(kUpdateMilliseconds);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { m_engine.update(); });
}

EndNotifier EnginePump::endNotifier() const {
    return [signal = &m_endAnnounced] { signal->raise(); };
}

void EnginePump::start() {
    m_timer.start();
    // A descriptor below 0 means the wake signal has nothing to watch, so the timer alone drives
    // the engine.
    if (m_endWatch != nullptr || m_endAnnounced.descriptor() < 0) {
        return; // started before, or only the timer can drive the engine
    }
    m_endWatch =
        std::make_unique<QSocketNotifier>(m_endAnnounced.descriptor(), QSocketNotifier::Read);
    QObject::connect(m_endWatch.get(), &QSocketNotifier::activated, this, [this] {
        // Lowered before update, so an end announced during this update raises the signal again
        // and wakes the loop once more.
        m_endAnnounced.lower();
        m_engine.update();
    });
}

void EnginePump::postEndOfTrack(PlayerId player) {
    QCoreApplication::postEvent(this, new EndOfTrackEvent(player));
}

bool EnginePump::event(QEvent* event) {
    if (event->type() == kEndOfTrackEvent) {
        m_registry.handleEndOfTrack(static_cast<EndOfTrackEvent*>(event)->player());
        return true;
    }
    return QObject::event(event);
}

} // namespace audio

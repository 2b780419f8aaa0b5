#include "audio/module/wake_signal.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace audio {

WakeSignal::WakeSignal()
    : m_descriptor(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void WakeSignal::raise() const {
    if (!m_descriptor.isOpen()) {
        return;
    }
    // Fails only when the counter would overflow, and then the signal is up anyway.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_descriptor.get(), &one, sizeof one);
}

void WakeSignal::lower() const {
    if (!m_descriptor.isOpen()) {
        return;
    }
    // Reading an eventfd empties its counter; with nothing raised it answers EAGAIN.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(m_descriptor.get(), &count, sizeof count);
}

} // namespace audio

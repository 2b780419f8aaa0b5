/*
 * SIGINT and SIGTERM are blocked and read from a signalfd on a waiter thread, which calls onSignal
 * there for each one read. The destructor wakes that thread through an eventfd, joins it and then
 * closes both descriptors.
 */
#include "termination_signals.h"

#include <cerrno>
#include <csignal>
#include <cstdint>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform {
namespace {

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int signal)> onSignal) {
    const sigset_t set = terminationSet();
    // The signals are blocked before the thread starts, so the waiter inherits the mask. The
    // signals then wait on the signalfd instead of taking their default action.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_signals = ::signalfd(-1, &set, SFD_CLOEXEC);
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    m_waiter = std::thread([this, onSignal = std::move(onSignal)] {
        // Waits for a signal or for the destructor, whichever comes first.
        pollfd waits[] = {{m_signals, POLLIN, 0}, {m_stop, POLLIN, 0}};
        while (::poll(waits, 2, -1) >= 0 || errno == EINTR) {
            // The stop is tested first, so the destructor's wake ends the thread even when a
            // signal is pending at the same time.
            if (waits[1].revents != 0) {
                return;
            }
            signalfd_siginfo info{};
            if (waits[0].revents != 0 &&
                ::read(m_signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                onSignal(static_cast<int>(info.ssi_signo));
            }
        }
    });
}

TerminationSignals::~TerminationSignals() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
    m_waiter.join();
    ::close(m_signals);
    ::close(m_stop);
}

} // namespace platform

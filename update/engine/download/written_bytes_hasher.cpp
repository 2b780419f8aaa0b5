#include "written_bytes_hasher.h"

#include <cerrno>
#include <vector>

#include <unistd.h>

namespace update {
namespace {

// Read back in pieces of this size, and only once a whole piece is written (or
// the end is): curl hands over bodies in pieces of a few kilobytes, and waking
// the thread for each cost more than the hashing itself.
constexpr std::size_t kReadSize = 1024 * 1024;

} // namespace

WrittenBytesHasher::WrittenBytesHasher(int fd)
    : m_fd(fd)
    , m_thread([this] { run(); }) {}

WrittenBytesHasher::~WrittenBytesHasher() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void WrittenBytesHasher::written(std::uint64_t end) {
    bool pieceReady = false;
    {
        std::lock_guard lock(m_mutex);
        m_end = end;
        pieceReady = m_end - m_hashed >= kReadSize;
    }
    if (pieceReady) {
        m_changed.notify_all();
    }
}

void WrittenBytesHasher::restart() {
    std::unique_lock lock(m_mutex);
    m_end = 0;
    m_restart = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_restart; });
}

std::optional<Sha256Digest> WrittenBytesHasher::finish(std::uint64_t end) {
    std::unique_lock lock(m_mutex);
    m_end = end;
    m_finishing = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_readFailed || (m_hashed >= m_end && !m_restart); });
    m_finishing = false;
    if (m_readFailed) {
        return std::nullopt;
    }
    // The thread waits for more now; the hasher is this thread's until then.
    return m_hasher.finish();
}

void WrittenBytesHasher::run() {
    std::vector<char> buffer(kReadSize);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] {
            const std::uint64_t ready = m_end - m_hashed;
            return m_stop || m_restart ||
                   (!m_readFailed && (ready >= kReadSize || (m_finishing && ready > 0)));
        });
        if (m_stop) {
            return;
        }
        if (m_restart) {
            m_hasher.reset();
            m_hashed = 0;
            m_readFailed = false;
            m_restart = false;
            m_changed.notify_all();
            continue;
        }
        const std::uint64_t offset = m_hashed;
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadSize, m_end - offset));
        lock.unlock();
        ssize_t got = 0;
        do {
            got = ::pread(m_fd, buffer.data(), wanted, static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        if (got > 0) {
            m_hasher.add(buffer.data(), static_cast<std::size_t>(got));
        }
        lock.lock();
        if (got <= 0) {
            m_readFailed = true;
        } else {
            m_hashed = offset + static_cast<std::uint64_t>(got);
        }
        m_changed.notify_all();
    }
}

} // namespace update

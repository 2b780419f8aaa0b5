#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "update/engine/lists/sha256.h"

namespace update {

// SHA-256 of the file a download writes, computed on a thread of its own that
// reads back what was just written (from the page cache) while the next bytes
// arrive: on a fast line hashing on the receiving thread would nearly double a
// download's time, while here it costs that thread only a counter and a wake-up.
// The writer tells how far the file is written; finish() waits for the rest.
class WrittenBytesHasher {
public:
    // `fd` is open for reading, stays open while the hasher lives and only
    // grows, except through restart().
    explicit WrittenBytesHasher(int fd);
    ~WrittenBytesHasher();
    WrittenBytesHasher(const WrittenBytesHasher&) = delete;
    WrittenBytesHasher& operator=(const WrittenBytesHasher&) = delete;

    // Bytes [0, end) of the file are written.
    void written(std::uint64_t end);

    // The file is about to be cut to nothing: forgets what was hashed. Returns
    // once the thread no longer reads it.
    void restart();

    // The digest of bytes [0, end) once all of them are hashed; nullopt when the
    // file could not be read back.
    std::optional<Sha256Digest> finish(std::uint64_t end);

private:
    void run();

    const int m_fd;
    Sha256Hasher m_hasher; // the thread's
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex.
    std::uint64_t m_end = 0;
    std::uint64_t m_hashed = 0;
    bool m_restart = false;
    bool m_finishing = false; // finish() waits: the last, partial piece is due
    bool m_readFailed = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace update

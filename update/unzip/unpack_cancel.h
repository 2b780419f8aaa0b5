#pragma once

#include <atomic>
#include <string>

namespace unzip {

// The stop request of one unpacking call, findable by its archive path while
// the call runs: construct it when the call starts, destroy it when it returns.
// Thread-safe; the flag is set from whichever thread asks for the stop.
class CancelRequest {
public:
    explicit CancelRequest(std::string archivePath);
    ~CancelRequest();
    CancelRequest(const CancelRequest&) = delete;
    CancelRequest& operator=(const CancelRequest&) = delete;

    // Set once a stop has been asked for; the unpacking polls it.
    const std::atomic<bool>& flag() const { return m_cancelled; }

private:
    friend void requestCancel(const std::string& archivePath);

    std::string m_archivePath;
    std::atomic<bool> m_cancelled{false};
};

// Asks every call in flight that unpacks `archivePath` (the same text it was
// given) to stop. A request for a path no call is unpacking does nothing.
void requestCancel(const std::string& archivePath);

} // namespace unzip

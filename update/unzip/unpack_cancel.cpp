/*
 * Keeps a global list of the live CancelRequest objects under one mutex: each request adds itself
 * when constructed and removes itself when destroyed, and requestCancel sets the flag of every
 * listed request whose archive path equals the given text.
 */
#include "unpack_cancel.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace unzip {
namespace {

std::mutex g_requestsMutex;
// The calls in flight: a handful at most.
std::vector<CancelRequest*> g_requests;

} // namespace

CancelRequest::CancelRequest(std::string archivePath)
    : m_archivePath(std::move(archivePath)) {
    std::lock_guard lock(g_requestsMutex);
    g_requests.push_back(this);
}

CancelRequest::~CancelRequest() {
    std::lock_guard lock(g_requestsMutex);
    g_requests.erase(std::find(g_requests.begin(), g_requests.end(), this));
}

void requestCancel(const std::string& archivePath) {
    std::lock_guard lock(g_requestsMutex);
    for (CancelRequest* request : g_requests) {
        if (request->m_archivePath == archivePath) {
            request->m_cancelled = true;
        }
    }
}

} // namespace unzip

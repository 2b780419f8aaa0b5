/*
 * Maps handles to the OpenStores they own in one process-wide table, with every lookup, insertion
 * and removal under one mutex.
 */
#include "config_store/handle_table.h"

#include <utility>

namespace config_store {

namespace {
// Callers built for Windows take any handle below 16 for a failure.
constexpr std::uint32_t kFirstHandle = 16;
} // namespace

HandleTable& HandleTable::instance() {
    static HandleTable table;
    return table;
}

std::uint32_t HandleTable::add(std::unique_ptr<OpenStore> store) {
    const std::lock_guard lock(m_mutex);
    std::uint32_t handle = 0;
    do {
        // After the counter wraps past the 32-bit maximum, numbering restarts at 16, and the loop
        // skips any number still open.
        if (m_next < kFirstHandle) {
            m_next = kFirstHandle;
        }
        handle = m_next++;
    } while (m_open.contains(handle));
    m_open.emplace(handle, std::move(store));
    return handle;
}

OpenStore* HandleTable::find(std::uint32_t handle) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_open.find(handle);
    return found == m_open.end() ? nullptr : found->second.get();
}

std::unique_ptr<OpenStore> HandleTable::take(std::uint32_t handle) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_open.find(handle);
    if (found == m_open.end()) {
        return nullptr;
    }
    // Ownership leaves the table under the lock, so no other thread can find the store once it is
    // taken.
    std::unique_ptr<OpenStore> store = std::move(found->second);
    m_open.erase(found);
    return store;
}

} // namespace config_store

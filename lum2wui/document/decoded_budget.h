#pragma once

#include <cstdint>
#include <utility>

namespace lum2wui {

// Bytes of decoded pictures one document may hold at once. A skin's pictures take a
// few megabytes decoded, while a hostile skin can name thousands of small files whose
// headers each claim hundreds of megabytes.
inline constexpr std::uint64_t kDocumentDecodedBytes = std::uint64_t{256} << 20;

// The decoded bytes a document still has room for. GUI thread only, like the
// document that owns it.
class DecodedBudget {
public:
    explicit DecodedBudget(std::uint64_t limit = kDocumentDecodedBytes)
        : m_limit(limit) {}

    std::uint64_t available() const { return m_limit - m_used; }

    // Takes `bytes`; false, taking nothing, when fewer are available.
    bool take(std::uint64_t bytes) {
        if (bytes > available()) {
            return false;
        }
        m_used += bytes;
        return true;
    }

    // Gives back bytes taken before.
    void giveBack(std::uint64_t bytes) { m_used -= bytes < m_used ? bytes : m_used; }

private:
    std::uint64_t m_limit;
    std::uint64_t m_used = 0;
};

// Bytes taken from a budget for as long as this share lives; the budget must outlive
// it.
class BudgetShare {
public:
    BudgetShare() = default;
    // Takes `bytes` from `budget`; held() tells whether it could.
    BudgetShare(DecodedBudget& budget, std::uint64_t bytes)
        : m_budget(budget.take(bytes) ? &budget : nullptr)
        , m_bytes(m_budget != nullptr ? bytes : 0) {}
    ~BudgetShare() {
        if (m_budget != nullptr) {
            m_budget->giveBack(m_bytes);
        }
    }
    BudgetShare(BudgetShare&& other) noexcept
        : m_budget(std::exchange(other.m_budget, nullptr))
        , m_bytes(std::exchange(other.m_bytes, 0)) {}
    BudgetShare& operator=(BudgetShare&& other) noexcept {
        if (this != &other) {
            BudgetShare old(std::move(*this));
            m_budget = std::exchange(other.m_budget, nullptr);
            m_bytes = std::exchange(other.m_bytes, 0);
        }
        return *this;
    }
    BudgetShare(const BudgetShare&) = delete;
    BudgetShare& operator=(const BudgetShare&) = delete;

    bool held() const { return m_budget != nullptr; }

private:
    DecodedBudget* m_budget = nullptr;
    std::uint64_t m_bytes = 0;
};

} // namespace lum2wui

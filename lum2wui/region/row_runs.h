#pragma once

#include <vector>

namespace lum2wui {

// The pixels of one row of a region as the ends of its runs: left0, right0, left1,
// right1, ... in strictly ascending order, each run [left, right) holding at least
// one pixel and no two runs touching. The same pixels therefore always give the
// same ends, so rows compare with ==.
class RowRuns {
public:
    // Adds the run [left, right) (pixel columns, any sign) to the right of every run
    // held: left must be at least the last right end. A run touching the last one
    // lengthens it; an empty run (left >= right) adds nothing.
    void append(int left, int right) {
        if (left >= right) {
            return;
        }
        if (!m_ends.empty() && m_ends.back() == left) {
            m_ends.back() = right;
            return;
        }
        m_ends.push_back(left);
        m_ends.push_back(right);
    }

    // Makes this row the pixels held by exactly one of `a` and `b`. Neither may be
    // this row.
    void assignExclusiveOr(const RowRuns& a, const RowRuns& b);

    void clear() { m_ends.clear(); }
    bool empty() const { return m_ends.empty(); }
    const std::vector<int>& ends() const { return m_ends; }

    bool operator==(const RowRuns&) const = default;

private:
    std::vector<int> m_ends;
};

} // namespace lum2wui

#include "lum2wui/region/row_runs.h"

namespace lum2wui {

// A pixel is in a row when an odd number of run ends lie at or left of it, so the
// exclusive-or of two rows is the merge of their ends, where an end both rows have
// is crossed twice and drops out.
void RowRuns::assignExclusiveOr(const RowRuns& a, const RowRuns& b) {
    m_ends.clear();
    auto left = a.m_ends.begin();
    auto right = b.m_ends.begin();
    while (left != a.m_ends.end() && right != b.m_ends.end()) {
        if (*left < *right) {
            m_ends.push_back(*left++);
        } else if (*right < *left) {
            m_ends.push_back(*right++);
        } else {
            ++left;
            ++right;
        }
    }
    m_ends.insert(m_ends.end(), left, a.m_ends.end());
    m_ends.insert(m_ends.end(), right, b.m_ends.end());
}

} // namespace lum2wui

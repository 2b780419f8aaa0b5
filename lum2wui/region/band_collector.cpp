#include "lum2wui/region/band_collector.h"

namespace lum2wui {

void BandCollector::addRows(int top, int bottom, const RowRuns& runs) {
    if (top >= bottom) {
        return;
    }
    if (top == m_bottom && runs == m_band) {
        m_bottom = bottom;
        return;
    }
    closeBand();
    m_band = runs;
    m_top = top;
    m_bottom = bottom;
}

void BandCollector::closeBand() {
    const std::vector<int>& ends = m_band.ends();
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
        m_rects.emplace_back(ends[i], m_top, ends[i + 1] - ends[i], m_bottom - m_top);
    }
    m_band.clear();
}

QRegion BandCollector::region() {
    closeBand();
    QRegion region;
    // The rectangles are what setRects asks for: sorted by top, then by left; each
    // band's rectangles of one height; none overlapping and none touching in a row.
    region.setRects(m_rects.data(), static_cast<int>(m_rects.size()));
    m_rects.clear();
    return region;
}

} // namespace lum2wui

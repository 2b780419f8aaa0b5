#pragma once

#include <vector>

#include <QRect>
#include <QRegion>

#include "lum2wui/region/row_runs.h"

namespace lum2wui {

// Gathers the rows of a region from top to bottom and merges neighbouring rows that
// hold the same pixels into one band, so a tall region of few distinct rows costs a
// few rectangles.
class BandCollector {
public:
    // Adds rows top up to, not including, bottom, each holding `runs`. Rows come in
    // ascending order: top is at least the bottom of the rows added before.
    void addRows(int top, int bottom, const RowRuns& runs);

    // The region of every row added, handed to QRegion in one go.
    QRegion region();

private:
    void closeBand();

    std::vector<QRect> m_rects;
    RowRuns m_band; // the rows m_top .. m_bottom - 1, not yet in m_rects
    int m_top = 0;
    int m_bottom = 0;
};

} // namespace lum2wui

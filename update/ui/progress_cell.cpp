/*
 * Turns a progress fraction into a whole percent and paints it as a skinned bar:
 * percentFromFraction gives the percent, segmentCount the number of segments, and
 * paintProgressCell draws the frame, those segments and the percent text.
 */
#include "progress_cell.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QString>

namespace update_ui {

int percentFromFraction(float fraction) {
    // Comparisons with NaN are false, so NaN, zero and negatives all return 0 here.
    if (!(fraction > 0.0f)) { // NaN too
        return 0;
    }
    // In single precision, so that fractions such as 0.01f make their whole
    // percent (double would give 0.99999997 and truncate it to 0).
    const int percent = static_cast<int>(std::fmin(fraction, 1.0f) * 100.0f);
    return percent >= 99 ? 100 : percent;
}

int segmentCount(int percent, int frameWidth, int segmentWidth) {
    if (frameWidth <= 0 || segmentWidth <= 0) {
        return 0;
    }
    // For example, 50 percent of a 100-pixel frame with 6-pixel segments gives 50 filled pixels,
    // which make 8 whole segments; less 2, that leaves 6.
    const int filled = static_cast<int>(percent / 100.0 * frameWidth);
    return std::max(filled / segmentWidth - 2, 0);
}

void paintProgressCell(QPainter& painter, const QRect& cell, const SkinBitmaps& frame,
                       const SkinBitmaps& segment, int percent) {
    if (frame.picture.isNull() || segment.picture.isNull()) {
        return;
    }
    const QSize segmentSize = segment.picture.size();
    // With a 20-pixel cell and a 10-pixel segment, the frame and segments start 5 pixels below the
    // cell's top.
    const int y = static_cast<int>(cell.top() + (cell.height() - segmentSize.height()) * 0.5);
    painter.drawImage(QRect(QPoint(cell.left(), y), frame.picture.size()), frame.drawnBy(painter));
    const int segments = segmentCount(percent, frame.picture.width(), segmentSize.width());
    const QImage& segmentShown = segment.drawnBy(painter);
    for (int k = 0; k < segments; ++k) {
        painter.drawImage(QRect(QPoint(cell.left() + 1 + k * segmentSize.width(), y), segmentSize),
                          segmentShown);
    }
    const QString text = QString::number(percent) + QStringLiteral(" %");
    painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
}

} // namespace update_ui

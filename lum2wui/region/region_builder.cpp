#include "lum2wui/region/region_builder.h"

#include <algorithm>
#include <vector>

#include "lum2wui/region/band_collector.h"
#include "lum2wui/region/key_pixels.h"
#include "lum2wui/region/row_runs.h"

namespace lum2wui {
namespace {

bool coversRow(int top, int height, int y) {
    return y >= top && y - top < height;
}

bool coversRow(const CutBlock& block, int y) {
    return block.size.width() > 0 && coversRow(block.at.y(), block.size.height(), y);
}

// Walks the region's rows from top to bottom, each row the exclusive-or of the
// rectangle's row and the cut squares of every block covering it.
class RegionSweep {
public:
    RegionSweep(const RegionShape& shape, const QImage& picture)
        : m_shape(shape)
        , m_pixels(picture) {}

    QRegion region() {
        const std::vector<int> edges = rowEdges();
        BandCollector bands;
        for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
            const int top = edges[i];
            const int bottom = edges[i + 1];
            if (!readsPicture(top)) {
                buildRow(top);
                bands.addRows(top, bottom, m_row);
                continue;
            }
            for (int y = top; y < bottom; ++y) {
                buildRow(y);
                bands.addRows(y, y + 1, m_row);
            }
        }
        return bands.region();
    }

private:
    // The rows where the rectangle or a block starts or ends, or where a block's
    // source rows enter or leave the picture. Between two neighbouring edges every
    // block either reads picture rows on each row or on none, and rows that read
    // none hold the same pixels.
    std::vector<int> rowEdges() const {
        const QRect& base = m_shape.base;
        std::vector<int> edges{base.y(), base.y() + base.height()};
        for (const CutBlock& block : m_shape.blocks) {
            const int top = block.at.y();
            const int bottom = top + block.size.height();
            const int pictureTop = top - block.source.y();
            edges.insert(edges.end(), {top, bottom, std::clamp(pictureTop, top, bottom),
                                       std::clamp(pictureTop + m_pixels.height(), top, bottom)});
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        return edges;
    }

    bool readsPicture(int y) const {
        return std::any_of(
            m_shape.blocks.begin(), m_shape.blocks.end(), [this, y](const CutBlock& block) {
                const int sourceY = block.source.y() + y - block.at.y();
                return coversRow(block, y) && sourceY >= 0 && sourceY < m_pixels.height();
            });
    }

    // m_row becomes row y of the region.
    void buildRow(int y) {
        m_row.clear();
        const QRect& base = m_shape.base;
        if (coversRow(base.y(), base.height(), y)) {
            m_row.append(base.x(), base.x() + base.width());
        }
        for (const CutBlock& block : m_shape.blocks) {
            if (coversRow(block, y)) {
                buildCuts(block, y);
                m_next.assignExclusiveOr(m_row, m_cuts);
                std::swap(m_row, m_next);
            }
        }
    }

    // m_cuts becomes the squares `block` cuts from region row y.
    void buildCuts(const CutBlock& block, int y) {
        m_cuts.clear();
        const int sourceY = block.source.y() + y - block.at.y();
        const int shift = block.at.x() - block.source.x(); // region x of a source x
        const int sourceLeft = block.source.x();
        const int sourceRight = sourceLeft + block.size.width();
        if (sourceY < 0 || (sourceY >= m_pixels.height() && block.cutsBeyondPicture)) {
            m_cuts.append(sourceLeft + shift, sourceRight + shift);
            return;
        }
        m_cuts.append(sourceLeft + shift, std::min(sourceRight, 0) + shift);
        if (sourceY < m_pixels.height()) {
            m_pixels.appendKeyRuns(sourceY, std::max(sourceLeft, 0),
                                   std::min(sourceRight, m_pixels.width()), shift, m_cuts);
        }
        if (block.cutsBeyondPicture) {
            m_cuts.append(std::max(sourceLeft, m_pixels.width()) + shift, sourceRight + shift);
        }
    }

    const RegionShape& m_shape;
    KeyPixels m_pixels;
    RowRuns m_row;
    RowRuns m_cuts;
    RowRuns m_next;
};

} // namespace

QRegion buildRegion(const RegionShape& shape, const QImage& picture) {
    return RegionSweep(shape, picture).region();
}

std::optional<QRegion> controlRegion(const _struct_ctl& control, const QImage& picture,
                                     QPoint origin) {
    std::optional<RegionShape> shape = regionShapeOf(control);
    if (!shape) {
        return std::nullopt;
    }
    // Pixels before the part's origin are never read: they lie outside the picture
    // (negative, and cut as such) or were left out because no block reads them.
    for (CutBlock& block : shape->blocks) {
        block.source -= origin;
    }
    return buildRegion(*shape, picture);
}

} // namespace lum2wui

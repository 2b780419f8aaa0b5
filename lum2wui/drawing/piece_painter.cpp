#include "lum2wui/drawing/piece_painter.h"

#include <algorithm>

#include <QPainter>
#include <QPixmap>
#include <QTransform>

namespace lum2wui {
namespace {

// Tiles up to this many pixels (4 MB) are cut out once and handed to
// drawTiledPixmap; larger ones are drawn one by one, and few of them can show.
constexpr qint64 kMaxTilePixels = qint64(1) << 20;
// With this few tiles showing, drawing them one by one beats cutting a tile out.
constexpr qint64 kDirectTiles = 16;

// The device's extent in device pixels, the pixels combinedTransform() maps to. A
// widget states its size in its own pixels, a picture or pixmap in device pixels (Qt
// 6.4), and the transform holds the device pixel ratio either way.
QRectF devicePixels(const QPaintDevice& device) {
    const qreal scale = device.devType() == QInternal::Widget ? device.devicePixelRatio() : 1.0;
    return QRectF(0, 0, device.width() * scale, device.height() * scale);
}

// The part of the painter's coordinates that can reach a pixel of its device.
QRect paintableArea(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    bool invertible = false;
    const QTransform toLogical = painter.combinedTransform().inverted(&invertible);
    if (device == nullptr || !invertible) {
        return {};
    }
    QRectF area = toLogical.mapRect(devicePixels(*device));
    if (painter.hasClipping()) {
        area &= painter.clipBoundingRect();
    }
    return area.toAlignedRect();
}

// One tile of the run as an image: the source, transparent where it leaves the picture.
QImage tileImage(const QImage& picture, const QRect& source, const QRect& inside) {
    if (inside == source) {
        return picture.copy(source);
    }
    QImage tile(source.size(), QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter onTile(&tile);
    onTile.setCompositionMode(QPainter::CompositionMode_Source);
    onTile.drawImage(inside.topLeft() - source.topLeft(), picture, inside);
    return tile;
}

// A half-open span of tiles [first, last) and of pixels [begin, end).
struct Span {
    qint64 begin = 0;
    qint64 end = 0;
    qint64 first = 0;
    qint64 last = 0;
};

// The tiles of one axis (start, count tiles of `step`) that meet [low, high).
Span visibleSpan(qint64 start, qint64 step, qint64 count, qint64 low, qint64 high) {
    Span span;
    span.begin = std::max(start, low);
    span.end = std::min(start + count * step, high);
    if (span.begin < span.end) {
        span.first = (span.begin - start) / step;
        span.last = (span.end - start + step - 1) / step;
    }
    return span;
}

} // namespace

void drawPiece(QPainter& painter, const QImage& picture, const QRect& source,
               const QRectF& target) {
    const QRect inside = source & picture.rect();
    if (inside.isEmpty() || target.isEmpty()) {
        return;
    }
    const qreal scaleX = target.width() / source.width();
    const qreal scaleY = target.height() / source.height();
    const QRectF shown(target.x() + (inside.x() - source.x()) * scaleX,
                       target.y() + (inside.y() - source.y()) * scaleY, inside.width() * scaleX,
                       inside.height() * scaleY);
    painter.drawImage(shown, picture, QRectF(inside));
}

void drawRun(QPainter& painter, const QImage& picture, const PieceRun& run, int scale) {
    const auto inPicture = [scale](const QRect& area) {
        return QRect(area.topLeft() * scale, area.size() * scale);
    };
    const QRect inside = run.source & QRect(QPoint(0, 0), picture.size() / scale);
    if (inside.isEmpty() || run.columns <= 0 || run.rows <= 0) {
        return;
    }
    const QRect area = paintableArea(painter);
    const qint64 width = run.source.width();
    const qint64 height = run.source.height();
    const Span across =
        visibleSpan(run.firstTarget.x(), width, run.columns, area.left(), qint64(area.right()) + 1);
    const Span down =
        visibleSpan(run.firstTarget.y(), height, run.rows, area.top(), qint64(area.bottom()) + 1);
    if (across.begin >= across.end || down.begin >= down.end) {
        return;
    }
    const qint64 shownTiles = (across.last - across.first) * (down.last - down.first);
    if (shownTiles <= kDirectTiles || width * height > kMaxTilePixels) {
        const QPoint insideOffset = inside.topLeft() - run.source.topLeft();
        for (qint64 i = across.first; i < across.last; ++i) {
            for (qint64 j = down.first; j < down.last; ++j) {
                const QPoint tile(int(run.firstTarget.x() + i * width),
                                  int(run.firstTarget.y() + j * height));
                painter.drawImage(QRectF(tile + insideOffset, inside.size()), picture,
                                  QRectF(inPicture(inside)));
            }
        }
        return;
    }
    const QRect drawn(int(across.begin), int(down.begin), int(across.end - across.begin),
                      int(down.end - down.begin));
    const QPoint phase(int((across.begin - run.firstTarget.x()) % width),
                       int((down.begin - run.firstTarget.y()) % height));
    const QPixmap tile =
        QPixmap::fromImage(tileImage(picture, inPicture(run.source), inPicture(inside)));
    if (scale == 1) {
        painter.drawTiledPixmap(drawn, tile, phase);
        return;
    }
    // The tile holds `scale` of its pixels to one source pixel: tile it in its own
    // pixels under a transform that brings them back to the painter's.
    painter.save();
    painter.scale(1.0 / scale, 1.0 / scale);
    painter.drawTiledPixmap(QRect(drawn.topLeft() * scale, drawn.size() * scale), tile,
                            phase * scale);
    painter.restore();
}

SmoothDrawing::SmoothDrawing(QPainter& painter)
    : m_painter(painter) {
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

SmoothDrawing::~SmoothDrawing() {
    m_painter.restore();
}

} // namespace lum2wui

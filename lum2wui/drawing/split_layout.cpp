#include "lum2wui/drawing/split_layout.h"

namespace lum2wui {
namespace {

// Middles of size 0 tile in steps of this many pixels, as skins made for Windows
// builds of the lobby client expect.
constexpr int kEmptyMiddleStep = 512;

enum class SplitKind { NinePart = 1, HorizontalBar = 2, VerticalBar = 3 };
constexpr unsigned char kTiledCellMode = 2;
constexpr unsigned char kWholeMode = 0;

// The names of the split geometry: cell, margins, middle, client area, origin.
struct SplitFrame {
    int ix, iy, iw, ih;
    int x1, x2, y1, y2;
    int mw, mh;
    int cw, ch;
    int cx, cy;
};

int middleOrStep(int middle) {
    return middle == 0 ? kEmptyMiddleStep : middle;
}

SplitFrame frameOf(const _struct_ctl& control, QSize client) {
    SplitFrame f{};
    f.ix = control.imgX;
    f.iy = control.imgY;
    f.iw = control.imgW;
    f.ih = control.imgH;
    f.x1 = control.splitX1;
    f.x2 = control.splitX2;
    f.y1 = control.splitY1;
    f.y2 = control.splitY2;
    f.mw = middleOrStep(f.iw - f.x1 - f.x2);
    f.mh = middleOrStep(f.ih - f.y1 - f.y2);
    f.cw = client.width();
    f.ch = client.height();
    f.cx = control.ctlX;
    f.cy = control.ctlY;
    return f;
}

// Tiles of `step` pixels that cover `span` plus one more (the overrun a later piece
// covers); truncates toward zero. 0 when the step cannot divide.
int tileCount(int span, int step) {
    return step > 0 ? span / step + 1 : 0;
}

class RunList {
public:
    explicit RunList(QPoint offset)
        : m_offset(offset) {}

    void add(QRect source, QPoint firstTarget, int columns = 1, int rows = 1) {
        if (source.width() <= 0 || source.height() <= 0 || columns <= 0 || rows <= 0) {
            return;
        }
        m_runs.push_back({source, firstTarget + m_offset, columns, rows});
    }

    std::vector<PieceRun> take() { return std::move(m_runs); }

private:
    QPoint m_offset;
    std::vector<PieceRun> m_runs;
};

void addNinePart(RunList& runs, const SplitFrame& f, unsigned char mode) {
    if (mode == kTiledCellMode) {
        runs.add(QRect(f.ix, f.iy, f.iw, f.ih), QPoint(0, 0), tileCount(f.cw, f.iw),
                 tileCount(f.ch, f.ih));
        return;
    }
    if (mode == kWholeMode) {
        runs.add(QRect(f.ix + f.x1, f.iy + f.y1, f.mw, f.mh), QPoint(f.x1, f.y1),
                 tileCount(f.cw - f.x1 - f.x2, f.mw), tileCount(f.ch - f.y1 - f.y2, f.mh));
    }
    // Top piece k and bottom piece k are the only edge pieces that can meet (when the
    // window is lower than both margins), and the bottom one is drawn second: all top
    // pieces, then all bottom pieces, gives the same pixels. Likewise left and right.
    const int across = tileCount(f.cw, f.mw);
    runs.add(QRect(f.ix + f.x1, f.iy, f.mw, f.y1), QPoint(f.x1, 0), across);
    runs.add(QRect(f.ix + f.x1, f.iy + f.ih - f.y2, f.mw, f.y2), QPoint(f.x1, f.ch - f.y2), across);
    const int down = tileCount(f.ch, f.mh);
    runs.add(QRect(f.ix, f.iy + f.y1, f.x1, f.mh), QPoint(0, f.y1), 1, down);
    runs.add(QRect(f.ix + f.iw - f.x2, f.iy + f.y1, f.x2, f.mh), QPoint(f.cw - f.x2, f.y1), 1,
             down);
    runs.add(QRect(f.ix, f.iy, f.x1, f.y1), QPoint(0, 0));
    runs.add(QRect(f.ix + f.iw - f.x2, f.iy, f.x2, f.y1), QPoint(f.cw - f.x2, 0));
    runs.add(QRect(f.ix, f.iy + f.ih - f.y2, f.x1, f.y2), QPoint(0, f.ch - f.y2));
    runs.add(QRect(f.ix + f.iw - f.x2, f.iy + f.ih - f.y2, f.x2, f.y2),
             QPoint(f.cw - f.x2, f.ch - f.y2));
}

void addHorizontalBar(RunList& runs, const SplitFrame& f) {
    runs.add(QRect(f.ix + f.x1, f.iy, f.mw, f.ih), QPoint(f.cx + f.x1, f.cy),
             tileCount(f.cw, f.mw));
    runs.add(QRect(f.ix, f.iy, f.x1, f.ih), QPoint(f.cx, f.cy));
    runs.add(QRect(f.ix + f.iw - f.x2, f.iy, f.x2, f.ih), QPoint(f.cw - f.x2, f.cy));
}

void addVerticalBar(RunList& runs, const SplitFrame& f) {
    runs.add(QRect(f.ix, f.iy + f.y1, f.iw, f.mh), QPoint(f.cx, f.cy + f.y1), 1,
             tileCount(f.ch, f.mh));
    runs.add(QRect(f.ix, f.iy, f.iw, f.y1), QPoint(f.cx, f.cy));
    runs.add(QRect(f.ix, f.iy + f.ih - f.y2, f.iw, f.y2), QPoint(f.cx, f.ch - f.y2));
}

} // namespace

std::vector<PieceRun> splitRuns(const _struct_ctl& control, QSize client, unsigned char mode) {
    const SplitFrame frame = frameOf(control, client);
    switch (static_cast<SplitKind>(control.splitType)) {
    case SplitKind::NinePart: {
        RunList runs(control.adjustPosition != 0 ? QPoint(frame.cx, frame.cy) : QPoint(0, 0));
        addNinePart(runs, frame, mode);
        return runs.take();
    }
    case SplitKind::HorizontalBar: {
        RunList runs(QPoint(0, 0));
        addHorizontalBar(runs, frame);
        return runs.take();
    }
    case SplitKind::VerticalBar: {
        RunList runs(QPoint(0, 0));
        addVerticalBar(runs, frame);
        return runs.take();
    }
    }
    return {};
}

} // namespace lum2wui

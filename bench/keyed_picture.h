#pragma once

#include <QBitmap>
#include <QImage>
#include <QRegion>
#include <QSize>

// Pictures with magenta (the key colour) around ragged edges, and the region Qt
// makes of their other pixels, for the region benchmarks.

inline constexpr QRgb kBenchMagenta = qRgb(255, 0, 255);

// Opaque in the middle of every row, magenta margins of changing width on both
// sides, and a magenta notch of changing length from column notchLeft in every
// ninth row: one or two runs per row. RGB32.
inline QImage raggedMagentaPicture(QSize size, int notchLeft) {
    QImage made(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(made.scanLine(y));
        const int left = 20 + y * 37 % 53;
        const int right = size.width() - 30 - y * 91 % 71;
        for (int x = 0; x < size.width(); ++x) {
            const bool notch = y % 9 == 0 && x >= notchLeft && x < notchLeft + y % 40;
            const bool opaque = x >= left && x < right && !notch;
            row[x] = opaque ? qRgb(x % 256, y % 256, (x + y) % 256) : kBenchMagenta;
        }
    }
    return made;
}

// Qt's way from a colour picture to the region of its pixels other than magenta:
// the key mask, a QBitmap of it and QRegion(QBitmap). Needs a QGuiApplication.
inline QRegion qtKeyRegion(const QImage& image) {
    // MaskInColor marks the key pixels with colour 0 once the mask is a QBitmap,
    // so QRegion(QBitmap) keeps the other pixels.
    return QRegion(QBitmap::fromImage(image.createMaskFromColor(kBenchMagenta, Qt::MaskInColor)));
}

// The window's key-colour region against Qt's own on the same work: from a
// 3840 x 2160 32-bit picture whose edges are ragged magenta to a QRegion of its
// other pixels. Qt's way from a colour picture to that region is the key mask
// (createMaskFromColor), a QBitmap of it and QRegion(QBitmap); all three are
// timed, as ours times its whole pass from the same picture. Both regions are
// checked to hold the same pixels first. The last line is the ratio of the
// medians, ours over Qt's (target: at most 1.0).
#include <cstdio>
#include <optional>

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <benchmark/benchmark.h>

#include "bench/median_reporter.h"
#include "update/ui/region_from_bitmap.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr QRgb kMagenta = qRgb(255, 0, 255);

// Opaque in the middle of every row, magenta margins of changing width on both
// sides, and a magenta notch in every ninth row: one or two runs per row.
const QImage& picture() {
    static const QImage image = [] {
        QImage made(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<QRgb*>(made.scanLine(y));
            const int left = 20 + y * 37 % 53;
            const int right = kWidth - 30 - y * 91 % 71;
            for (int x = 0; x < kWidth; ++x) {
                const bool notch = y % 9 == 0 && x >= 1900 && x < 1900 + y % 40;
                const bool opaque = x >= left && x < right && !notch;
                row[x] = opaque ? qRgb(x % 256, y % 256, (x + y) % 256) : kMagenta;
            }
        }
        return made;
    }();
    return image;
}

QRegion qtsRegion(const QImage& image) {
    // MaskInColor marks the key pixels with colour 0 once the mask is a
    // QBitmap, so QRegion(QBitmap) keeps the other pixels.
    return QRegion(QBitmap::fromImage(image.createMaskFromColor(kMagenta, Qt::MaskInColor)));
}

void BM_Ours(benchmark::State& state) {
    const QImage& image = picture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(update_ui::RegionFromBitmap(image, kMagenta));
    }
}

void BM_Qt(benchmark::State& state) {
    const QImage& image = picture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(qtsRegion(image));
    }
}

BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // QBitmap needs the GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const QRegion ours = update_ui::RegionFromBitmap(picture(), kMagenta);
    const QRegion qts = qtsRegion(picture());
    if (ours.isEmpty() || !(ours ^ qts).isEmpty()) {
        std::fprintf(stderr, "the two regions differ: the comparison would be meaningless\n");
        return 1;
    }
    std::printf("regions identical: %d rectangles (ours), %d (Qt's)\n", ours.rectCount(),
                qts.rectCount());

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::optional<double> oursMedian = reporter.median("BM_Ours");
    const std::optional<double> qtsMedian = reporter.median("BM_Qt");
    if (!oursMedian || !qtsMedian) {
        return 1;
    }
    std::printf("ratio ours/Qt (medians): %.2f (target <= 1.0)\n", *oursMedian / *qtsMedian);
    return 0;
}

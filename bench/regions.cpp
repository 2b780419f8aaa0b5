// lum2wui's window region of a control against two others on the same work, in the
// same run: the region of a 1024 x 1024 image control whose picture has ragged
// magenta edges, a notch in every seventh row and a magenta disc, built
// - by lum2wui (runs of pixels row by row, alike rows as one band),
// - square by square with exclusive-or, as Windows builds of the host do (slow:
//   one region operation per magenta pixel, so it runs few times),
// - by Qt from a colour picture: the key mask, a QBitmap of it and QRegion(QBitmap).
// The three are checked to hold the same pixels first. The last lines are the
// ratios of the medians (targets: at least 10 times faster than square by square,
// no slower than Qt).
#include <cstdio>
#include <optional>

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <benchmark/benchmark.h>

#include "bench/median_reporter.h"
#include "lum2wui/region/region_builder.h"
#include "lum2wui/region/testing/reference_region.h"
#include "lum2wui/region/testing/region_fixtures.h"

namespace {

constexpr int kSide = 1024;
constexpr QRgb kMagenta = qRgb(255, 0, 255);

const QImage& picture() {
    static const QImage image = [] {
        QImage made(kSide, kSide, QImage::Format_RGB32);
        for (int y = 0; y < kSide; ++y) {
            auto* row = reinterpret_cast<QRgb*>(made.scanLine(y));
            const int left = 10 + y * 37 % 53;
            const int right = kSide - 15 - y * 91 % 71;
            const int dy = y - 600;
            for (int x = 0; x < kSide; ++x) {
                const int dx = x - 500;
                const bool notch = y % 7 == 0 && x >= 400 && x < 400 + y % 50;
                const bool disc = dx * dx + dy * dy < 90 * 90;
                const bool opaque = x >= left && x < right && !notch && !disc;
                row[x] = opaque ? qRgb(x % 256, y % 256, (x + y) % 200) : kMagenta;
            }
        }
        return made;
    }();
    return image;
}

const _struct_ctl& control() {
    static const _struct_ctl record = lum2wui::testing::plainControl({0, 0, kSide, kSide});
    return record;
}

QRegion qtsRegion(const QImage& image) {
    // MaskInColor marks the key pixels with colour 0 once the mask is a QBitmap,
    // so QRegion(QBitmap) keeps the other pixels.
    return QRegion(QBitmap::fromImage(image.createMaskFromColor(kMagenta, Qt::MaskInColor)));
}

void BM_Ours(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(lum2wui::controlRegion(control(), picture()));
    }
}

void BM_PerPixel(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(lum2wui::testing::referenceControlRegion(control(), picture()));
    }
}

void BM_Qt(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(qtsRegion(picture()));
    }
}

BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerPixel)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Qt)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // QBitmap needs the GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const std::optional<QRegion> ours = lum2wui::controlRegion(control(), picture());
    const std::optional<QRegion> perPixel =
        lum2wui::testing::referenceControlRegion(control(), picture());
    const QRegion qts = qtsRegion(picture());
    if (!ours || !perPixel || ours->isEmpty() || !(*ours ^ *perPixel).isEmpty() ||
        !(*ours ^ qts).isEmpty()) {
        std::fprintf(stderr, "the regions differ: the comparison would be meaningless\n");
        return 1;
    }
    std::printf("regions identical: %d rectangles (ours), %d (square by square), %d (Qt's)\n",
                ours->rectCount(), perPixel->rectCount(), qts.rectCount());

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::optional<double> oursMedian = reporter.median("BM_Ours");
    const std::optional<double> perPixelMedian = reporter.median("BM_PerPixel");
    const std::optional<double> qtsMedian = reporter.median("BM_Qt");
    if (!oursMedian || !perPixelMedian || !qtsMedian) {
        return 1;
    }
    std::printf("ratio square by square/ours (medians): %.1f (target >= 10)\n",
                *perPixelMedian / *oursMedian);
    std::printf("ratio ours/Qt (medians): %.2f (target <= 1.0)\n", *oursMedian / *qtsMedian);
    return 0;
}

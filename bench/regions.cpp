// lum2wui's window region of a control against two others on the same work, in the
// same run: the region of a 1024 x 1024 image control whose picture has ragged
// magenta edges, a notch in every ninth row and a magenta disc, built
// - by lum2wui (runs of pixels row by row, alike rows as one band),
// - square by square with exclusive-or, as Windows builds of the host do (slow:
//   one region operation per magenta pixel, so it runs few times),
// - by Qt from a colour picture: the key mask, a QBitmap of it and QRegion(QBitmap).
// The three are checked to hold the same pixels first. The last lines are the
// ratios of the medians (targets: at least 10 times faster than square by square,
// no slower than Qt).
#include <cstdio>
#include <optional>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <benchmark/benchmark.h>

#include "bench/keyed_picture.h"
#include "bench/median_reporter.h"
#include "lum2wui/region/region_builder.h"
#include "lum2wui/region/testing/reference_region.h"
#include "lum2wui/region/testing/region_fixtures.h"

namespace {

constexpr int kSide = 1024;

const QImage& picture() {
    static const QImage image = [] {
        QImage made = raggedMagentaPicture({kSide, kSide}, 400);
        {
            QPainter painter(&made);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(kBenchMagenta));
            painter.drawEllipse(QPoint(500, 600), 90, 90);
        }
        return made;
    }();
    return image;
}

const _struct_ctl& control() {
    static const _struct_ctl record = lum2wui::testing::plainControl({0, 0, kSide, kSide});
    return record;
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
        benchmark::DoNotOptimize(qtKeyRegion(picture()));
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
    const QRegion qts = qtKeyRegion(picture());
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

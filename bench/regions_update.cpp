// The window's key-colour region against Qt's own on the same work: from a
// 3840 x 2160 32-bit picture whose edges are ragged magenta to a QRegion of its
// other pixels. Qt's way from a colour picture to that region is the key mask
// (createMaskFromColor), a QBitmap of it and QRegion(QBitmap); all three are
// timed, as ours times its whole pass from the same picture. Both regions are
// checked to hold the same pixels first. The last line is the ratio of the
// medians, ours over Qt's (target: at most 1.0).
#include <cstdio>
#include <optional>

#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <benchmark/benchmark.h>

#include "bench/keyed_picture.h"
#include "bench/median_reporter.h"
#include "update/ui/region_from_bitmap.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
const QImage& picture() {
    static const QImage image = raggedMagentaPicture({kWidth, kHeight}, 1900);
    return image;
}

void BM_Ours(benchmark::State& state) {
    const QImage& image = picture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(update_ui::RegionFromBitmap(image, kBenchMagenta));
    }
}

void BM_Qt(benchmark::State& state) {
    const QImage& image = picture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(qtKeyRegion(image));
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

    const QRegion ours = update_ui::RegionFromBitmap(picture(), kBenchMagenta);
    const QRegion qts = qtKeyRegion(picture());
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

// The report dialog's header picture at the device pixel ratio this process runs at
// (QT_SCALE_FACTOR, set by CTest for each run): drawn from its twin of twice the size
// from ratio 1.5 on, from the picture below it.
#include <cmath>
#include <cstdlib>

#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include "crash_sender/report_inputs.h"
#include "crash_sender/ui/report_dialog.h"
#include "crash_sender/ui/report_dialog_layout.h"

namespace crash_sender_ui {
namespace {

// Left of the title's text: most of the picture, on the band's white.
constexpr QSize kPictureArea(50, kHeaderBandHeight);

qreal processRatio() {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    return factor != nullptr ? std::atof(factor) : 1.0;
}

// The picture area as the band shows `file` at `ratio`: white, with the picture at its
// place in logical pixels.
QImage bandShowing(const char* file, int pictureRatio, qreal ratio) {
    QImage picture(QStringLiteral(":/crash_sender_ui/pictures/") + QLatin1String(file));
    picture.setDevicePixelRatio(pictureRatio);
    QImage band(QSize(int(std::ceil(kPictureArea.width() * ratio)),
                      int(std::ceil(kPictureArea.height() * ratio))),
                QImage::Format_RGB32);
    band.setDevicePixelRatio(ratio);
    band.fill(Qt::white);
    QPainter(&band).drawImage(kHeaderPicturePosition, picture);
    return band;
}

bool sameArea(const QImage& shot, const QImage& expected) {
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (shot.pixel(x, y) != expected.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEST(ReportHeader, IsDrawnFromThePictureThatSuitsTheScreen) {
    const qreal ratio = processRatio();
    const crash_sender::ReportInputs inputs;
    CLumCrashSenderDlg dialog{inputs};
    dialog.show();
    const QImage shot = dialog.grab().toImage();
    ASSERT_DOUBLE_EQ(shot.devicePixelRatio(), ratio) << "the scale factor took no effect";
    const QImage plain = bandShowing("report_header.png", 1, ratio);
    const QImage sharp = bandShowing("report_header@2x.png", 2, ratio);
    ASSERT_FALSE(sameArea(plain, sharp)) << "the two pictures must tell apart";
    EXPECT_EQ(sameArea(shot, sharp), ratio >= 1.5);
    EXPECT_EQ(sameArea(shot, plain), ratio < 1.5);
}

} // namespace
} // namespace crash_sender_ui

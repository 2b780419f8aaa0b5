// The program's icon: a picture drawn for each size, and for twice each size for
// screens of device pixel ratio 2, rather than one scaled from another size.
#include "crash_sender/ui/application_icon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <gtest/gtest.h>

namespace crash_sender_ui {
namespace {

TEST(ApplicationIcon, HasAPictureDrawnForEachSizeAndRatio) {
    const struct {
        int size;
        qreal ratio;
        const char* file;
    } cases[] = {
        {16, 1, "application_icon_16.png"},    {48, 1, "application_icon_48.png"},
        {16, 2, "application_icon_16@2x.png"}, {24, 2, "application_icon_24@2x.png"},
        {48, 2, "application_icon_48@2x.png"},
    };
    const QIcon icon = applicationIcon();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QImage drawn =
            QImage(QStringLiteral(":/crash_sender_ui/pictures/") + QLatin1String(c.file))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(drawn.size(), QSize(c.size, c.size) * c.ratio);
        const QImage shown = icon.pixmap(QSize(c.size, c.size), c.ratio)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(shown.size(), drawn.size());
        EXPECT_EQ(shown, drawn) << "not scaled from another size";
    }
}

} // namespace
} // namespace crash_sender_ui

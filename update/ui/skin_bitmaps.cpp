#include "update/ui/skin_bitmaps.h"

#include <algorithm>
#include <array>

#include <QPainter>
#include <QString>

namespace update_ui {
namespace {

struct SkinPicture {
    int id;
    const char* file;
};

// The files are drawn by skin/make_skin.py and compiled in as Qt resources.
constexpr std::array kPictures{
    SkinPicture{128, "application_icon.png"},
    SkinPicture{129, "header_background.png"},
    SkinPicture{130, "title.png"},
    SkinPicture{132, "cancel_all_strip.png"},
    SkinPicture{133, "close_strip.png"},
    SkinPicture{134, "progress_frame.png"},
    SkinPicture{135, "download_segment.png"},
    SkinPicture{136, "minimise_strip.png"},
    SkinPicture{139, "bottom.png"},
    SkinPicture{140, "header_separator.png"},
    SkinPicture{141, "left_edge.png"},
    SkinPicture{142, "right_edge.png"},
    SkinPicture{144, "row_button_strip.png"},
    SkinPicture{146, "install_segment.png"},
};

// From this device pixel ratio on, a picture's extra detail at twice the size shows.
constexpr qreal kSharpRatio = 1.5;

// The picture filed under `id`, NAME.png or with `suffix` NAME<suffix>.png.
QImage loadPicture(int id, QLatin1String suffix) {
    const auto found = std::find_if(kPictures.begin(), kPictures.end(),
                                    [id](const SkinPicture& picture) { return picture.id == id; });
    if (found == kPictures.end()) {
        return {};
    }
    QString name = QLatin1String(found->file);
    name.insert(name.lastIndexOf(QLatin1Char('.')), suffix);
    QImage picture(QStringLiteral(":/update_ui/skin/") + name);
    // PNG files without alpha load as RGB32 already; the conversion only guards
    // against a file saved with an alpha channel by another tool.
    return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage loadSkinBitmap(int id) {
    return loadPicture(id, QLatin1String(""));
}

QImage loadSharpSkinBitmap(int id) {
    const QImage picture = loadSkinBitmap(id);
    QImage twin = loadPicture(id, QLatin1String("@2x"));
    if (picture.isNull() || twin.size() != picture.size() * 2) {
        return {};
    }
    twin.setDevicePixelRatio(2);
    return twin;
}

SkinBitmaps loadSkinBitmaps(int id) {
    return {loadSkinBitmap(id), loadSharpSkinBitmap(id)};
}

const QImage& skinBitmapFor(const QPainter& painter, const QImage& picture, const QImage& sharp) {
    const QPaintDevice* device = painter.device();
    const bool dense = device != nullptr && device->devicePixelRatio() >= kSharpRatio;
    return dense && !sharp.isNull() ? sharp : picture;
}

} // namespace update_ui

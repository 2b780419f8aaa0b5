#include "update/ui/skin_bitmaps.h"

#include <algorithm>
#include <array>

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

} // namespace

QImage loadSkinBitmap(int id) {
    const auto found = std::find_if(kPictures.begin(), kPictures.end(),
                                    [id](const SkinPicture& picture) { return picture.id == id; });
    if (found == kPictures.end()) {
        return {};
    }
    QImage picture(QStringLiteral(":/update_ui/skin/") + QLatin1String(found->file));
    // PNG files without alpha load as RGB32 already; the conversion only guards
    // against a file saved with an alpha channel by another tool.
    return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace update_ui

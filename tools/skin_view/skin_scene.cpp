/*
 * Builds what skin-view shows from an open document and judges it. sceneOf walks the controls,
 * keeping the visible ones the library draws and the extent they cover together. sizeProblem
 * refuses sizes too large to draw into a picture, and pictureProblems probes the picture behind
 * each shown control. loadSkin calls them in that order.
 */
#include "skin_scene.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "lum2wui/include/lum2wui.h"

namespace skin_view {
namespace {

// Measured in device pixels, on each side separately.
constexpr int kLargestSide = 16384;
// The four bytes of one ARGB32 pixel, used to turn a size into the bytes its picture needs.
constexpr qint64 kBytesPerPixel = 4;
constexpr qint64 kBytesPerMegabyte = 1024 * 1024;

} // namespace

SkinScene sceneOf(std::uint32_t handle) {
    SkinScene scene;
    // QRect(0, 0, 0, 0) is null, and united() with a null rectangle returns the other one, so
    // `all` becomes the bounding box of the placements alone.
    QRect all(0, 0, 0, 0);
    WuiPosition position = wuiFindFirstControlPosition(handle);
    while (position != nullptr) {
        const _struct_ctl* control = wuiFindNextControl(handle, position);
        // A null control ends the walk, as if the list had ended.
        if (control == nullptr) {
            break;
        }
        if (control->visible == 0) {
            continue;
        }
        if (const auto placement = placementOf(*control)) {
            scene.controls.push_back({control->id, control->image, *placement});
            all = all.united(placement->geometry);
        }
    }
    // United from the origin: the window starts at (0, 0) like a host's client area.
    scene.size = QSize(all.right() + 1, all.bottom() + 1);
    return scene;
}

std::string sizeProblem(QSize size, double ratio) {
    // Judged in device pixels, the pixels a picture of the window holds.
    const QSize device = (QSizeF(size) * ratio).toSize();
    const std::string spelled = std::to_string(device.width()) + " x " +
                                std::to_string(device.height()) + " pixels" +
                                (ratio == 1.0 ? "" : " at the scale asked for");
    if (device.width() > kLargestSide || device.height() > kLargestSide) {
        return "the controls span " + spelled + ", more than " + std::to_string(kLargestSide) +
               " a side";
    }
    // Qt gives the limit in megabytes, and 0 means no limit, hence the test for limit > 0.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * kBytesPerMegabyte;
    // Computed in 64 bits. With 128 MB, 8192 x 4096 x 4 is exactly 134217728 bytes and passes,
    // while 8192 x 4097 is refused.
    if (limit > 0 && qint64(device.width()) * device.height() * kBytesPerPixel > limit) {
        return "the controls span " + spelled + ", more than Qt's image allocation limit of " +
               std::to_string(QImageReader::allocationLimit()) + " MB";
    }
    return {};
}

std::vector<std::string> pictureProblems(std::uint32_t handle, const SkinScene& scene) {
    std::vector<std::string> problems;
    // Drawing the cell at size 0 x 0 draws nothing but tells whether the picture is usable.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&probe);
    for (const ShownControl& control : scene.controls) {
        // A non-zero result means the picture could be drawn, so there is nothing to report for
        // this control.
        if (wuiDrawImageById(handle, control.id, &painter, 0, 0, 0, 0, 0) != 0) {
            continue;
        }
        // An empty name means the image id is not in the image table; otherwise the file it names
        // could not be read.
        const std::string name = wuiGetImageByID(handle, control.image);
        const std::string what = "control " + std::to_string(control.id) + " shows nothing: ";
        problems.push_back(name.empty() ? what + "image " + std::to_string(control.image) +
                                              " names no picture in the image table"
                                        : what + "picture '" + name + "' (image " +
                                              std::to_string(control.image) + ") cannot be read");
    }
    return problems;
}

} // namespace skin_view

// libFuzzer entry: any bytes as a skin file, drawn through every export that reads it.
//
// The first four bytes choose how the controls are drawn; the rest is the skin file:
//   byte 0, bit 0    put the identification block in front, so most inputs open
//   byte 0, bits 1-2 the size of each control's window: 1 x 1, 300 x 200, 1920 x 1080
//                    or 4096 x 2160
//   byte 1           one more paint state / nine-part mode, and a button status (signed)
//   byte 2           the stretched size of wuiDrawImageById, in steps of 8 pixels
//   byte 3           the key colour: magenta, a cell's colour, black or white
// Pictures the skin files may name are written once, beside the skin file: cells.png
// (64 x 48, cells of distinct colours, magenta corners and a ragged magenta column),
// sub/cells.png, dot.bmp (1 x 1 magenta), broken.png (not a picture) and huge.png (a
// PNG header that claims 60000 x 60000 pixels).
//
// Failures it reports besides crashes: an enumeration that does not end, a closed
// document that still answers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include "lum2wui/include/lum2wui.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kOptionBytes = 4;
constexpr std::size_t kMostEntries = 65536; // ids are 16 bits: an enumeration ends before
constexpr int kTarget = 512;                // the painter's picture, pixels a side
constexpr std::uint32_t kMagenta = 0xFFFF00FF;
constexpr std::array<QSize, 4> kWindowSizes{QSize(1, 1), QSize(300, 200), QSize(1920, 1080),
                                            QSize(4096, 2160)};
constexpr std::array<std::uint32_t, 4> kKeys{kMagenta, 0xFF20A040, 0xFF000000, 0xFFFFFFFF};
constexpr const char* kIdentification = "[SUMMARY]\nfileflag=KIV2DWUIENGINE\n";

struct Options {
    bool identify = false;
    QSize window;
    unsigned char state = 0;
    int stretch = 0;
    std::uint32_t key = kMagenta;
};

fs::path g_folder; // the pictures and the skin file; removed at exit

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

std::string bigEndian(std::uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

// A PNG signature and header chunk claiming `side` x `side` pixels, with no pixels.
std::string hugePngHeader(std::uint32_t side) {
    const std::string chunk =
        "IHDR" + bigEndian(side) + bigEndian(side) + "\x08\x02" + std::string(3, '\0');
    return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + chunk + bigEndian(crc32(chunk));
}

QImage cellPicture() {
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int cell = (y / 16) * 4 + x / 16;
            picture.setPixel(x, y, qRgb(20 + cell * 15, 160 - cell * 9, (cell * 53) % 256));
        }
    }
    for (int i = 0; i < 4; ++i) {
        picture.setPixel(i, 0, kMagenta);
        picture.setPixel(63 - i, 47, kMagenta);
        picture.setPixel(40, 10 + 3 * i, kMagenta);
    }
    picture.setPixel(40, 0, kMagenta);
    return picture;
}

void writePictures() {
    const QImage cells = cellPicture();
    fs::create_directories(g_folder / "sub");
    cells.save(QString::fromStdString((g_folder / "cells.png").string()));
    cells.save(QString::fromStdString((g_folder / "sub" / "cells.png").string()));
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(kMagenta);
    dot.save(QString::fromStdString((g_folder / "dot.bmp").string()));
    writeBytes(g_folder / "broken.png", "not a picture");
    writeBytes(g_folder / "huge.png", hugePngHeader(60000));
}

Options optionsOf(const std::uint8_t* data) {
    Options options;
    options.identify = (data[0] & 1) != 0;
    options.window = kWindowSizes[(data[0] >> 1) & 3];
    options.state = data[1];
    options.stretch = data[2] * 8;
    options.key = kKeys[data[3] & 3];
    return options;
}

std::vector<unsigned int> controlIds(std::uint32_t handle) {
    std::vector<unsigned int> ids;
    WuiPosition position = wuiFindFirstControlPosition(handle);
    while (position != nullptr) {
        const _struct_ctl* control = wuiFindNextControl(handle, position);
        if (control == nullptr) {
            break;
        }
        ids.push_back(control->id);
        if (ids.size() > kMostEntries) {
            std::abort(); // the enumeration does not end
        }
    }
    return ids;
}

void readImages(std::uint32_t handle) {
    WuiPosition position = wuiFindFirstImagePosition(handle);
    for (std::size_t count = 0; position != nullptr; ++count) {
        int id = -1;
        std::string name;
        wuiFindNextImageID(handle, position, id, name);
        if (id >= 0 && wuiGetImageByID(handle, unsigned(id)) != name) {
            std::abort(); // the enumeration and the lookup disagree
        }
        if (count > kMostEntries) {
            std::abort();
        }
    }
}

// Everything that draws or cuts a region, on a window that lives for this control only.
void drawControl(std::uint32_t handle, unsigned int id, QPainter& painter, const Options& options) {
    auto window = std::make_unique<QWidget>();
    window->resize(options.window);
    const std::array<unsigned char, 4> states{0, 1, 2, options.state};
    for (const unsigned char state : states) {
        for (const bool centre : {false, true}) {
            wuiPaintControl(window.get(), &painter, handle, id, state, true, centre);
        }
    }
    wuiPaintControl(window.get(), &painter, handle, id, options.state, false, false);
    wuiPaintControl(nullptr, &painter, handle, id, options.state, true, true);
    wuiPaintControl(window.get(), nullptr, handle, id, options.state, true, false);
    wuiSetControlRgn(window.get(), handle, id);
    wuiSetButtonStatus(handle, id, static_cast<signed char>(options.state));
    wuiDrawImageById(handle, id, &painter, 3, 5, options.key);
    wuiDrawImageById(handle, id, &painter, 0, 0, options.stretch, options.stretch / 2 + 1,
                     options.key);
    QPoint origin;
    QSize size;
    wuiGetControlImageSizeById(handle, id, origin, size);
    wuiSetControlPosition(handle, id, options.state - 100, 7);
    wuiSetControlSize(window.get(), handle, id, options.stretch, options.stretch);
    // The window goes while the record still names it, as a host's may.
    window.reset();
    wuiSetButtonStatus(handle, id, 1);
    wuiSetControlPosition(handle, id, 1, 1);
}

void silence(QtMsgType, const QMessageLogContext&, const QString&) {}

void removeFolder() {
    std::error_code ignored;
    fs::remove_all(g_folder, ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::string pattern = (fs::temp_directory_path() / "skin-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    g_folder = pattern;
    std::atexit(removeFolder);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", g_folder.string().c_str());
    qInstallMessageHandler(silence);
    new QApplication(*argc, *argv); // lives as long as the process
    wuiInit();
    writePictures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kOptionBytes) {
        return 0;
    }
    const Options options = optionsOf(data);
    const std::string text(reinterpret_cast<const char*>(data) + kOptionBytes, size - kOptionBytes);
    const fs::path skin = g_folder / "skin.lcf";
    writeBytes(skin, options.identify ? kIdentification + text : text);

    const std::uint32_t handle = wuiOpen(skin.c_str());
    if (handle == 0) {
        return 0;
    }
    wuiSetRuntimePath(handle, g_folder.string() + "/");
    readImages(handle);
    const std::vector<unsigned int> ids = controlIds(handle);
    {
        QImage target(kTarget, kTarget, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        for (const unsigned int id : ids) {
            drawControl(handle, id, painter, options);
        }
    }
    wuiClose(handle);
    if (!ids.empty() && wuiGetControlById(handle, ids.front()) != nullptr) {
        std::abort(); // a closed document still answers
    }
    return 0;
}

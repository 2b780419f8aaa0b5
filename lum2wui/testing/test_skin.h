#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>

#include "config_store/config_store.h"
#include "lum2wui/include/lum2wui.h"

// Skin files and pictures for lum2wui's tests, written the way hosts' files are:
// skin files through the configuration store, pictures as PNG files.
namespace lum2wui::testing {

// One integer key of a control section with the raw value to store, written as
// decimal text, so values beyond 16 or 32 bits and negative ones reach the file
// exactly as given (for example {"IMGW", 65541} or {"CTLX", -1}).
using RawKey = std::pair<std::string_view, std::int64_t>;

// Writes a skin file through the configuration store: open on construction, written
// by close() (or the destructor). Every call adds to the store as it is, so a path
// with content keeps it. Throws std::runtime_error when the store cannot be opened
// or saved.
class SkinFileWriter {
public:
    explicit SkinFileWriter(const std::filesystem::path& path);
    ~SkinFileWriter();
    SkinFileWriter(const SkinFileWriter&) = delete;
    SkinFileWriter& operator=(const SkinFileWriter&) = delete;

    // "SUMMARY" with "fileflag" = `fileFlag` (the real flag unless a test wants a
    // wrong one).
    SkinFileWriter& identification(std::string_view fileFlag = "KIV2DWUIENGINE");

    // Image table key "IMG<id>" (or any raw key name) = `fileName` in "IMAGE".
    SkinFileWriter& image(int id, std::string_view fileName);
    SkinFileWriter& imageKey(std::string_view keyName, std::string_view fileName);

    // Section "CTL<id>" (or any raw section name) with exactly the keys given, in
    // the order given; missing keys are left to the reader's defaults.
    SkinFileWriter& control(int id, std::initializer_list<RawKey> keys);
    SkinFileWriter& controlSection(std::string_view section, std::initializer_list<RawKey> keys);

    // Section "CTL<record.id>" with all 22 keys from `record`.
    SkinFileWriter& control(const _struct_ctl& record);

    // Any text value, for cases the helpers above do not cover.
    SkinFileWriter& text(std::string_view section, std::string_view key, std::string_view value);

    // Closes the store, so the file is written. Later calls throw.
    void close();

private:
    CfgHandle store() const;

    std::filesystem::path m_path;
    CfgHandle m_store = 0;
};

// One key of a section as the store enumerates it: name as written, value as text.
struct StoredKey {
    std::string name;
    std::string value;
    bool operator==(const StoredKey&) const = default;
};

// For readable test failures: name=value.
std::ostream& operator<<(std::ostream& out, const StoredKey& key);

// The keys of `section` of the store file at `path`, in the store's order; empty when
// the file or the section is missing. Reads only: the file is not changed.
std::vector<StoredKey> readSection(const std::filesystem::path& path, std::string_view section);

// The names of every section of the store file at `path`, in the store's order.
std::vector<std::string> sectionNames(const std::filesystem::path& path);

// A fully filled record of an image control showing a 40 x 24 cell at (2, 3) of image
// 1, placed at (11, 12) with size 80 x 48, with distinct values in every stored field
// so a field written to the wrong key shows: align 7, visible 1, needSetRgn 1,
// adjustPosition 1, adjustSize 1, splitType 0, split margins 4, 5, 6, 8, stateCount 4,
// state 1; runtime fields clear (sized 0, rgnApplied 0, window null). Allocate with
// `new _struct_ctl(sampleControl(id))` for wuiAddControl.
_struct_ctl sampleControl(std::uint16_t id);

// The solid colour of cell (column, row) of a cell picture: distinct for every cell,
// opaque, never magenta. column and row are 0..29.
QRgb cellColour(int column, int row);

// The region key colour: pixels of this colour are left out of window regions.
inline constexpr QRgb kMagenta = 0xFFFF00FF;

// A picture of columns x rows cells of `cell` size, cell (c, r) filled with
// cellColour(c, r); RGB32.
QImage cellPicture(int columns, int rows, QSize cell);

// Fills `area` (clipped to the picture) with magenta.
void paintMagenta(QImage& picture, const QRect& area);

// Writes `picture` as a PNG file, creating missing folders. Throws
// std::runtime_error on failure.
void writePng(const QImage& picture, const std::filesystem::path& path);

} // namespace lum2wui::testing

/*
 * Writes and reads skin files through the cfg store for tests, and makes the pictures they point
 * to. SkinFileWriter gets a store handle in its constructor; each builder call sets one text value
 * in a section, and close() saves the store and throws on failure, otherwise the destructor closes
 * it. readSection and sectionNames open a file through a wrapper that only closes it, then walk
 * its keys or sections. The picture helpers fill a grid of cells with position-based colours,
 * paint magenta over areas, and save PNG files.
 */
#include "lum2wui/testing/test_skin.h"

#include <QPainter>
#include <stdexcept>

namespace lum2wui::testing {

namespace {

std::string text(std::string_view value) {
    return std::string(value);
}

} // namespace

// Throws when cfgOpenFile returns 0, so a constructed writer always starts with a handle.
SkinFileWriter::SkinFileWriter(const std::filesystem::path& path)
    : m_path(path)
    , m_store(cfgOpenFile(path.c_str(), "")) {
    if (m_store == 0) {
        throw std::runtime_error("cannot open the store " + path.string());
    }
}

SkinFileWriter::~SkinFileWriter() {
    if (m_store != 0) {
        cfgClose(m_store);
    }
}

// close() sets the handle to 0, so any builder call after it throws here instead of using a closed
// store.
CfgHandle SkinFileWriter::store() const {
    if (m_store == 0) {
        throw std::runtime_error("skin file " + m_path.string() + " already closed");
    }
    return m_store;
}

SkinFileWriter& SkinFileWriter::identification(std::string_view fileFlag) {
    return this->text("SUMMARY", "fileflag", fileFlag);
}

// For example, id 3 becomes key IMG3 in section IMAGE.
SkinFileWriter& SkinFileWriter::image(int id, std::string_view fileName) {
    return imageKey("IMG" + std::to_string(id), fileName);
}

SkinFileWriter& SkinFileWriter::imageKey(std::string_view keyName, std::string_view fileName) {
    return this->text("IMAGE", keyName, fileName);
}

// For example, id 4 becomes section CTL4.
SkinFileWriter& SkinFileWriter::control(int id, std::initializer_list<RawKey> keys) {
    return controlSection("CTL" + std::to_string(id), keys);
}

SkinFileWriter& SkinFileWriter::controlSection(std::string_view section,
                                               std::initializer_list<RawKey> keys) {
    // Each value goes through std::to_string, so it is stored as decimal text.
    for (const auto& [key, value] : keys) {
        this->text(section, key, std::to_string(value));
    }
    return *this;
}

SkinFileWriter& SkinFileWriter::control(const _struct_ctl& record) {
    // Spelled out here rather than taken from the library's key table, so a wrong key
    // name in the library shows in the tests.
    const std::initializer_list<RawKey> keys{
        {"CTLTYPE", record.type},
        {"IMG", record.image},
        {"IMGX", record.imgX},
        {"IMGY", record.imgY},
        {"IMGW", record.imgW},
        {"IMGH", record.imgH},
        {"CTLX", record.ctlX},
        {"CTLY", record.ctlY},
        {"CTLW", record.ctlW},
        {"CTLH", record.ctlH},
        {"CTLALIGN", record.align},
        {"CTLVISIBLE", record.visible},
        {"BNSTATECOUNT", record.stateCount},
        {"DBDEFAULTSTATE", record.state},
        {"ADJUSTPOSITION", record.adjustPosition},
        {"ADJUSTSIZE", record.adjustSize},
        {"WINSPLITTYPE", record.splitType},
        {"WINSPLITX1", record.splitX1},
        {"WINSPLITX2", record.splitX2},
        {"WINSPLITY1", record.splitY1},
        {"WINSPLITY2", record.splitY2},
        {"NEEDSETRGN", record.needSetRgn},
    };
    // The record's id names the section and is not written as a key.
    return control(record.id, keys);
}

SkinFileWriter& SkinFileWriter::text(std::string_view section, std::string_view key,
                                     std::string_view value) {
    // The copies give NUL-terminated strings, which a string_view does not promise.
    cfgSetValue(store(), testing::text(section).c_str(), testing::text(key).c_str(),
                testing::text(value).c_str());
    return *this;
}

void SkinFileWriter::close() {
    std::string failure;
    const bool saved = cfgClose(store(), &failure);
    // Cleared before any throw, so the destructor does not close the store a second time.
    m_store = 0;
    if (!saved) {
        throw std::runtime_error("cannot write " + m_path.string() + ": " + failure);
    }
}

namespace {

// A store opened for reading only: it is closed unchanged, so nothing is written.
class ReadOnlyStore {
public:
    explicit ReadOnlyStore(const std::filesystem::path& path)
        : m_handle(cfgOpenFile(path.c_str(), "")) {}
    ~ReadOnlyStore() {
        if (m_handle != 0) {
            cfgClose(m_handle);
        }
    }
    ReadOnlyStore(const ReadOnlyStore&) = delete;
    ReadOnlyStore& operator=(const ReadOnlyStore&) = delete;

    CfgHandle handle() const { return m_handle; }

private:
    CfgHandle m_handle;
};

} // namespace

std::ostream& operator<<(std::ostream& out, const StoredKey& key) {
    return out << key.name << '=' << key.value;
}

std::vector<StoredKey> readSection(const std::filesystem::path& path, std::string_view section) {
    std::vector<StoredKey> keys;
    ReadOnlyStore store(path);
    const std::string name(section);
    // The loop stops at a null position or when cfgFindNextKey reports no further key; key is
    // reused each round and copied into the vector by push_back.
    CfgPosition position = cfgFindFistKeyPosition(store.handle(), name.c_str());
    StoredKey key;
    int number = 0;
    while (position != nullptr &&
           cfgFindNextKey(store.handle(), name.c_str(), position, key.name, key.value, number)) {
        keys.push_back(key);
    }
    return keys;
}

std::vector<std::string> sectionNames(const std::filesystem::path& path) {
    std::vector<std::string> names;
    ReadOnlyStore store(path);
    CfgPosition position = cfgFindFirstSectionPosition(store.handle());
    while (position != nullptr) {
        // A null name ends the walk even while the position is still non-null.
        const char* name = cfgFindNextSection(store.handle(), position);
        if (name == nullptr) {
            break;
        }
        names.emplace_back(name);
    }
    return names;
}

// Sets every listed field to a fixed value; type and splitType are 0 and the rest are non-zero.
_struct_ctl sampleControl(std::uint16_t id) {
    _struct_ctl record{};
    record.id = id;
    record.type = 0;
    record.image = 1;
    record.imgX = 2;
    record.imgY = 3;
    record.imgW = 40;
    record.imgH = 24;
    record.ctlX = 11;
    record.ctlY = 12;
    record.ctlW = 80;
    record.ctlH = 48;
    record.align = 7;
    record.visible = 1;
    record.needSetRgn = 1;
    record.adjustPosition = 1;
    record.adjustSize = 1;
    record.splitType = 0;
    record.splitX1 = 4;
    record.splitX2 = 5;
    record.splitY1 = 6;
    record.splitY2 = 8;
    record.stateCount = 4;
    record.state = 1;
    return record;
}

// Columns and rows 0 to 29 give red and green from 16 to 248 in steps of 8. For example, column 2,
// row 1 gives (32, 24, 128).
QRgb cellColour(int column, int row) {
    if (column < 0 || column >= 30 || row < 0 || row >= 30) {
        throw std::out_of_range("cell colours exist for columns and rows 0..29");
    }
    // Green never 0 keeps every cell away from magenta.
    return qRgb(16 + 8 * column, 16 + 8 * row, 128);
}

QImage cellPicture(int columns, int rows, QSize cell) {
    // A zero column count, row count or cell size gives a null image, which is returned unpainted;
    // more than 30 columns or rows makes cellColour throw.
    QImage picture(columns * cell.width(), rows * cell.height(), QImage::Format_RGB32);
    if (picture.isNull()) {
        return picture;
    }
    QPainter painter(&picture);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            painter.fillRect(QRect(QPoint(column * cell.width(), row * cell.height()), cell),
                             QColor(cellColour(column, row)));
        }
    }
    return picture;
}

void paintMagenta(QImage& picture, const QRect& area) {
    QPainter painter(&picture);
    // Clipped to the picture, so an area partly outside it paints only the part inside.
    painter.fillRect(area.intersected(picture.rect()), QColor(kMagenta));
}

void writePng(const QImage& picture, const std::filesystem::path& path) {
    // Parent folders are created first, so a path into a new subfolder such as pics can be
    // written.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    if (!picture.save(QString::fromStdString(path.string()), "PNG")) {
        throw std::runtime_error("cannot write the picture " + path.string());
    }
}

} // namespace lum2wui::testing

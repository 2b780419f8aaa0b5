/*
 * Builds documents from skin files. readSkinFile opens the store and checks the skin flag; from
 * then on the document owns the store, and the image table is read before the control sections.
 * createSkinFile first checks that the file's folder can be written to, then opens the store and
 * writes only the identification block. Both return null on failure and leave no store open.
 */
#include "lum2wui/document/skin_reader.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "lum2wui/document/name_number.h"
#include "lum2wui/document/skin_file.h"

namespace lum2wui {

namespace {

void readImageTable(SkinDocument& document) {
    const CfgHandle store = document.store();
    CfgPosition position = cfgFindFistKeyPosition(store, kImageSection);
    std::string key;
    std::string value;
    int unused = 0;
    while (position != nullptr &&
           cfgFindNextKey(store, kImageSection, position, key, value, unused)) {
        const std::optional<std::uint16_t> id = idFromName(key, kImagePrefix);
        // The first name for an id wins: after "IMG5", a later "IMG65541" also maps to id 5 and is
        // skipped.
        if (id && document.findImage(*id) == nullptr) {
            document.imageAt(*id).fileName = value;
        }
    }
}

void readControls(SkinDocument& document) {
    const CfgHandle store = document.store();
    CfgPosition position = cfgFindFirstSectionPosition(store);
    while (position != nullptr) {
        const char* name = cfgFindNextSection(store, position);
        if (name == nullptr) {
            break;
        }
        // Copied at once: the store's text lives only until its next call.
        const std::string section = name;
        const std::optional<std::uint16_t> id = idFromName(section, kControlPrefix);
        // This skips sections without the "CTL" prefix, such as "SUMMARY" and "IMAGE", and any
        // repeat of an id already filed.
        if (!id || document.findControl(*id) != nullptr) {
            continue;
        }
        auto record = std::make_unique<_struct_ctl>(readControlSection(store, section, *id));
        // Cannot fail here, since findControl has just shown the id to be free.
        document.fileControl(*id, record);
    }
}

// True when a file at `path` could be written: its folder is there and may be written
// to. The store writes on close, long after the host was told the skin exists.
bool folderTakesFiles(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, so the current folder is checked instead.
    if (folder.empty()) {
        folder = ".";
    }
    std::error_code error;
    // Creating a file in a folder needs both write and search permission on it.
    return std::filesystem::is_directory(folder, error) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace

std::unique_ptr<SkinDocument> readSkinFile(const std::string& path) {
    const CfgHandle store = cfgOpenFile(path.c_str(), "");
    if (store == 0) {
        return nullptr;
    }
    if (!carriesSkinFlag(store)) {
        // No document has taken the store yet, so it must be closed here.
        cfgClose(store);
        return nullptr;
    }
    // From here on, the document's destructor closes the store on every path.
    auto document = std::make_unique<SkinDocument>(store, path);
    readImageTable(*document);
    readControls(*document);
    return document;
}

std::unique_ptr<SkinDocument> createSkinFile(const std::string& path, int toolVersion) {
    // Checked before opening, so an unwritable folder never leaves a store open.
    if (!folderTakesFiles(path)) {
        return nullptr;
    }
    const CfgHandle store = cfgOpenFile(path.c_str(), "");
    if (store == 0) {
        return nullptr;
    }
    auto document = std::make_unique<SkinDocument>(store, path);
    // The block stays in the store and reaches the file when the document closes it.
    writeSummary(store, toolVersion);
    return document;
}

} // namespace lum2wui

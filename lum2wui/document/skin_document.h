#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "config_store/config_store.h"
#include "lum2wui/document/decoded_budget.h"
#include "lum2wui/document/file_identity.h"
#include "lum2wui/include/lum2wui.h"

namespace lum2wui {

// Something the drawing side keeps beside an image entry (the decoded picture) or a
// control record (a watch on its window) without this Qt-free core knowing its type.
// The document frees it together with what it is attached to.
class Attachment {
public:
    virtual ~Attachment() = default;
};

// One entry of a document's image table.
struct ImageEntry {
    std::uint16_t id = 0;
    std::string fileName; // as stored: may use '\' when the file was written on Windows
    std::unique_ptr<Attachment> picture; // none until first drawn, then kept
};

// A control record with what the drawing side keeps beside it.
struct ControlEntry {
    std::unique_ptr<_struct_ctl> record;
    std::unique_ptr<Attachment> windowWatch;
};

// An open skin document: its store, runtime path and registries. Owned by the
// document registry (document_registry.h). GUI thread only.
class SkinDocument {
public:
    using ImageTable = std::map<std::uint16_t, ImageEntry>;
    using ControlTable = std::map<std::uint16_t, ControlEntry>;

    // Takes over `store` (an open configuration store); `filePath` is the path as the
    // host passed it, and names the file the document stands for.
    SkinDocument(CfgHandle store, const std::string& filePath);
    // Closes the store, so the document's changes reach the file, then frees the
    // image entries and control records.
    ~SkinDocument();
    SkinDocument(const SkinDocument&) = delete;
    SkinDocument& operator=(const SkinDocument&) = delete;

    CfgHandle store() const { return m_store; }
    const FileIdentity& file() const { return m_file; }

    // Joined in front of every picture name, with no separator put in between; empty
    // for a new document.
    const std::string& runtimePath() const { return m_runtimePath; }
    void setRuntimePath(std::string path) { m_runtimePath = std::move(path); }

    // The full path of an image entry's picture: the runtime path followed directly
    // by the file name, with '\' taken as '/' and "." and "a/.." folded away. None
    // for a name that could lead out of the runtime path's folder: an absolute name,
    // or one whose ".." climbs above its start.
    std::optional<std::string> picturePath(const ImageEntry& entry) const;

    // What the document's decoded pictures may still take.
    DecodedBudget& decodedBudget() { return m_decodedBudget; }

    // Lookups by the low 16 bits of `id`; null when nothing is filed there.
    ImageEntry* findImage(unsigned int id);
    ControlEntry* findControl(unsigned int id);

    // The entry filed under `id`, made (without file name or picture) when missing.
    ImageEntry& imageAt(std::uint16_t id);
    // Frees the entry filed under `id`, if any.
    void removeImage(std::uint16_t id);

    // Files `record` under `id` and takes it over; false, leaving `record` with the
    // caller, when `id` is already filed.
    bool fileControl(std::uint16_t id, std::unique_ptr<_struct_ctl>& record);
    // Frees the record filed under `id`, if any, with what is attached to it.
    void removeControl(std::uint16_t id);
    // True when `record` is one of this document's records.
    bool holdsRecord(const _struct_ctl* record) const;

    // In ascending id order, for enumerations.
    const ImageTable& images() const { return m_images; }
    const ControlTable& controls() const { return m_controls; }

private:
    CfgHandle m_store;
    FileIdentity m_file;
    std::string m_runtimePath;
    // Before the registries: the pictures of the image entries give their bytes back
    // to it as they go.
    DecodedBudget m_decodedBudget;
    // Controls before images: members die in reverse order, and the images go first.
    ControlTable m_controls;
    ImageTable m_images;
};

// The open document filed under `handle`; null for 0 or an unknown handle.
SkinDocument* findDocument(std::uint32_t handle);

} // namespace lum2wui

/*
 * Prepares one file for publication. It reads the file's bytes and refuses a list that Update
 * would reject once signed. It rewrites the file's [meta] only when that changes the bytes, then
 * writes a signature over the final bytes to FILE.sig. Each failure returns a message that names
 * the file.
 */
#include "publication_file.h"

#include "config_store/file_io.h"
#include "output_file.h"
#include "update/engine/base/task_record.h"
#include "update/engine/lists/list_signature.h"
#include "update/engine/lists/profile_file.h"
#include "update/engine/lists/update_list.h"

namespace update_tool {
namespace {

std::string notSigned(const std::filesystem::path& file, const std::string& why) {
    return file.string() + " not signed: " + why;
}

// A list Update would refuse once signed must not be published signed: its
// signature would vouch for downloads that nothing pins down.
bool refusedAsSignedList(const update::ProfileFile& file, const std::string& url) {
    // A file without a "list0" section is taken for an index file and is not validated.
    if (!file.hasSection("list0")) {
        return false;
    }
    const update::sUpdateStruct noTask;
    return update::ValidateUpdateList(file, url, noTask, update::ListSignature::Verified).result !=
           update::UpdateListResult::Ok;
}

} // namespace

std::optional<std::string> signPublicationFile(const std::filesystem::path& file,
                                               const update::ListMeta& meta,
                                               const update::Ed25519PrivateKey& key) {
    // Read as Update reads the files it verifies.
    const std::optional<std::string> bytes = update::ProfileFile::readBytes(file);
    if (!bytes) {
        return file.string() + " cannot be read";
    }
    if (refusedAsSignedList(update::ProfileFile::fromBytes(*bytes), meta.url)) {
        return notSigned(file, "Update would refuse this list signed (see above)");
    }
    const std::optional<std::string> published = update::withListMeta(*bytes, meta);
    if (!published) {
        return notSigned(file, "its encoding cannot hold the URL " + meta.url +
                                   " (save it in GBK, or UTF-8 with a byte-order mark)");
    }
    // Bytes that do not change are not saved again, so signing again with the same meta leaves the
    // file itself untouched.
    if (*published != *bytes) {
        const config_store::SaveResult saved =
            config_store::replaceFileAtomically(file, *published);
        // NotDurable is accepted as well as Saved; any other status leaves the file unsigned and
        // reports the save's detail.
        if (saved.status != config_store::SaveStatus::Saved &&
            saved.status != config_store::SaveStatus::NotDurable) {
            return notSigned(file, saved.detail);
        }
    }
    const std::filesystem::path sigFile = file.string() + ".sig";
    // The signature covers *published, which are the bytes now in the file. Replace lets a new
    // signature overwrite an earlier FILE.sig.
    const auto problem = writeOutputFile(sigFile, update::signatureFileText(key.sign(*published)),
                                         0644, Existing::Replace);
    if (problem) {
        return notSigned(file, *problem);
    }
    return std::nullopt;
}

} // namespace update_tool

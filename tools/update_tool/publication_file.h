#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "update/engine/lists/ed25519.h"
#include "update/engine/lists/list_meta.h"

namespace update_tool {

// Makes one index file or update list ready to publish: checks a list the way
// Update checks a signed one (every download with its size and sha256; the
// engine's messages go to standard error and name the entry), writes `meta` into
// the file's [meta] section (the file is replaced atomically and keeps its mode),
// then writes FILE.sig over the file as it now is. A file with a section
// "list0" is a list; any other is taken for an index file.
// Nothing when done, else why the file was not signed ("FILE cannot be read",
// "FILE not signed: ...");
// a file that fails before its signature is written is left as it was.
std::optional<std::string> signPublicationFile(const std::filesystem::path& file,
                                               const update::ListMeta& meta,
                                               const update::Ed25519PrivateKey& key);

} // namespace update_tool

#pragma once

#include <string>
#include <string_view>

#include "config_store/change_set.h"

namespace config_store {

// The text of a store file after `changes`, made to `text` as it is now. Every line
// the changes do not touch stays byte for byte: comments, blank lines, lines before
// the first header or without '=', repeated headers, line ends, the byte order mark.
//
// - A set key's first line (the one reading counts) gets the new value after its
//   '='; a new key goes after the last key line of its section's first header, a
//   new section at the end of the text, after an empty line.
// - An erased key loses every line of it in the section, so no later duplicate
//   comes back; an erased section loses all its headers and key lines. Set again
//   after its erasure, it is written as a new one.
// - New lines end as the text's first line does (LF when it has none).
// Reading the result gives what reading `text` gives with the changes made.
std::string editStoreText(std::string_view text, const ChangeSet& changes);

} // namespace config_store

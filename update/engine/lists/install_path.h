#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace update {

// The one rule for every path an update list names, for downloads and for every
// command alike: it must lead to something inside Update's directory, also after
// following the links on the way, and must not be the directory itself. Lists
// come from a web server, so a path is never trusted.
//
// `listPath` is the text of the list ('\' or '/' separators; leading separators
// dropped, as lists were written for another file system). Returns the full
// local path (Update's directory joined with the path in normal form, "a/../b"
// folded to "b"), or nullopt after the message that refuses it, caption "错误":
// "本地文件名不能指向更新目录之外.\n文件名:%s." or
// "本地文件名不能指向更新目录本身.\n文件名:%s."; and the record of accepted
// serials (accepted_serials.h), which a list could otherwise lower or delete to
// replay an older signed list: "本地文件名不能指向更新程序的序号记录.\n文件名:%s.".
// Decided at the moment of the call,
// on the files as they are then. Runs on the task's thread.
std::optional<std::string> installPath(std::string_view listPath);

} // namespace update

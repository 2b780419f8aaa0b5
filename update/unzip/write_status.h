#pragma once

#include <string_view>

namespace unzip {

// What became of one step of writing a member into the target folder. Every
// status but Written has been explained in the debug trace where it arose.
enum class WriteStatus {
    Written,
    Refused, // a kind of file never unpacked, or a link on the way or leading out
    Failed,  // the file system refused (a folder in a file's place, no permission)
    NoSpace, // it would leave less than the disk's reserve free
};

// Writes "unzip: <what> <name>: <errno's text>" to the debug trace and returns
// the status for that errno: a full disk or quota is NoSpace, anything else Failed.
WriteStatus systemFailure(std::string_view what, std::string_view name, int error);

// Writes "unzip: refused <name>: <why>" to the debug trace; returns Refused.
WriteStatus refusal(std::string_view name, std::string_view why);

} // namespace unzip

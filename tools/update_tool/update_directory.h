#pragma once

#include <optional>
#include <string>

namespace update_tool {

// Makes `directory` Update's directory (where tasks install). An empty
// `directory` means the folder of the running program, when the unpacking
// library is beside it (as in the build's folder or a game folder; not where
// the installed tool lives). Nothing when done, else the problem: no folder
// given and the program's is not Update's, it is not a folder, or it is the
// suite's shared copy of Update.
std::optional<std::string> enterUpdateDirectory(std::string directory);

} // namespace update_tool

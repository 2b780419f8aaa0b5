#pragma once

#include <optional>
#include <string>

namespace update_tool {

// Makes `directory` Update's directory (where tasks install). An empty
// `directory` means the folder of the running program. Nothing when done, else
// the problem: it is not a folder.
std::optional<std::string> enterUpdateDirectory(std::string directory);

} // namespace update_tool

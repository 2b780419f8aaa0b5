#pragma once

#include <optional>
#include <string>

namespace update_app {

// Makes the folder of the running executable (found through /proc/self/exe)
// Update's directory, where tasks install and the unpacking library is looked
// for, and the current directory, where the dialog reads the lobby client's
// "lumgame.lcf". Nothing when done; else the problem, in words: the kernel
// does not tell the executable's path, or the folder cannot be entered.
std::optional<std::string> enterProgramDirectory();

} // namespace update_app

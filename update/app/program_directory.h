#pragma once

#include <optional>
#include <string>

namespace update_app {

// Makes the program's folder (platform::programDirectory(): the folder of the
// link it was started through, such as a game folder's link to the installed
// UpDate) Update's directory, where tasks install and the unpacking library is
// looked for, and the current directory, where the dialog reads the lobby
// client's "lumgame.lcf". Nothing when done; else the problem, in words: the
// kernel does not tell the executable's path, the folder is the suite's shared
// copy of Update (never a game's folder), or it cannot be entered.
std::optional<std::string> enterProgramDirectory();

} // namespace update_app

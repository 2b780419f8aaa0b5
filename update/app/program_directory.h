#pragma once

#include <optional>
#include <string>

namespace update_app {

// Why Update cannot start where it was started.
enum class StartRefusal {
    ProgramPathUnknown, // the kernel does not tell the executable's path
    SharedCopy,         // the folder is the suite's shared copy, never a game's folder
    FolderNotEntered,   // the folder cannot be made the current directory
};

struct StartProblem {
    StartRefusal refusal;
    std::string folder; // the program's folder; empty when unknown
    std::string words;  // the whole problem in English, for standard error
};

// Makes the program's folder (platform::programDirectory(): the folder of the
// link it was started through, such as a game folder's link to the installed
// UpDate) Update's directory, where tasks install and the unpacking library is
// looked for, and the current directory, where the dialog reads the lobby
// client's "lumgame.lcf". Nothing when done; else the problem.
std::optional<StartProblem> enterProgramDirectory();

} // namespace update_app

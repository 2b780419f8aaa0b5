#pragma once

#include <memory>
#include <string>
#include <vector>

#include "skin_file.h"
#include "skin_scene.h"

namespace skin_view {

// A skin file read for showing: the open document and what of it shows.
struct LoadedSkin {
    std::unique_ptr<SkinFile> file; // open, also when `problem` says why nothing shows
    SkinScene scene;                // empty when `problem` is set
    std::string problem;            // why nothing can be shown, in one line; empty if it can
    std::vector<std::string> pictureProblems; // one line per control shown empty
};

// Opens the skin file at `path` (pictures from `runtimeFolder`, or the file's folder)
// and finds what shows at device pixel ratio `ratio`: refused without a visible
// control, or when the controls span too much (see sizeProblem).
LoadedSkin loadSkin(const std::string& path, const std::string& runtimeFolder, double ratio);

} // namespace skin_view

/*
 * Opens a skin document and works out its scene. It refuses the skin with a one-line reason when
 * the file does not open, shows no visible control, or spans too many pixels at the given ratio.
 * Otherwise it also gathers one line for each control whose picture cannot be drawn.
 */
#include "skin_load.h"

namespace skin_view {

LoadedSkin loadSkin(const std::string& path, const std::string& runtimeFolder, double ratio) {
    LoadedSkin loaded;
    // Made before any check, so a failed result still carries the file, as LoadedSkin promises.
    loaded.file = std::make_unique<SkinFile>(path, runtimeFolder);
    if (!loaded.file->ok()) {
        loaded.problem = loaded.file->problem();
        return loaded;
    }
    SkinScene scene = sceneOf(loaded.file->handle());
    if (scene.controls.empty() || scene.size.isEmpty()) {
        loaded.problem = "'" + path + "' has no visible control to show";
        return loaded;
    }
    if (std::string problem = sizeProblem(scene.size, ratio); !problem.empty()) {
        loaded.problem = std::move(problem);
        return loaded;
    }
    loaded.pictureProblems = pictureProblems(loaded.file->handle(), scene);
    loaded.scene = std::move(scene);
    return loaded;
}

} // namespace skin_view

/*
 * Maps a path from an update list to a full path in Update's directory. Anything that escapes the
 * directory, names the directory itself or names the accepted-serials record is refused with a
 * shown error.
 */
#include "install_path.h"

#include "platform/contained_path.h"
#include "platform/paths.h"
#include "update/engine/base/message_presenter.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/update_messages.h"
#include "update/engine/lists/accepted_serials.h"

namespace update {

std::optional<std::string> installPath(std::string_view listPath) {
    const std::string directory = GetProgramDirectory();
    const std::optional<std::string> relative = platform::normalRelativePath(listPath);
    // A path that normalRelativePath cannot put in normal form is refused as Outside, with the
    // same message.
    const platform::Containment containment =
        relative ? platform::resolveBeneath(directory, *relative) : platform::Containment::Outside;
    switch (containment) {
    case platform::Containment::Inside:
        // This check runs only once the path is known to be inside, and on its normal relative
        // form, so a spelling such as "x/../.update-serials" is caught too.
        if (isAcceptedSerialsPath(*relative)) {
            showError(messages::fillMessage(messages::kPathIsSerials, {listPath}));
            return std::nullopt;
        }
        return platform::joinPath(directory, *relative);
    case platform::Containment::IsFolder:
        showError(messages::fillMessage(messages::kPathIsUpdateDirectory, {listPath}));
        return std::nullopt;
    case platform::Containment::Outside:
        showError(messages::fillMessage(messages::kPathOutside, {listPath}));
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace update

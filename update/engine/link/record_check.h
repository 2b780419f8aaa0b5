#pragma once

#include <optional>
#include <string>

namespace update {

struct TaskWireImage;

// Why a task record from the lobby link cannot be run, or nullopt when it can:
// each text must end (NUL) inside its field, and the index URL must be http or
// https (in any letter case). The lobby client's Windows builds always send such
// records; anything else is a broken or hostile peer.
std::optional<std::string> recordRefusal(const TaskWireImage& record);

} // namespace update

#pragma once

namespace update_app {

// Enables the privilege named `name` (a Windows privilege name such as
// "SeDebugPrivilege") in the process's token. Linux has no such token and no
// privilege a process can grant itself, so this changes nothing and returns
// false: the privilege was not enabled. Update runs the same without it.
bool EnablePrivilege(const char* name);

} // namespace update_app

#include "update/app/enable_privilege.h"

namespace update_app {

bool EnablePrivilege(const char* /*name*/) {
    // Windows builds ask for the debug privilege only to reach other users'
    // processes; Update never needs that here, and raising capabilities would
    // need root, which Update must not run as.
    return false;
}

} // namespace update_app

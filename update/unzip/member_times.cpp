#include "member_times.h"

#include <sys/stat.h>

namespace unzip {
namespace {

timespec timeOrOmit(const std::optional<timespec>& time) {
    return time ? *time : timespec{0, UTIME_OMIT};
}

} // namespace

int applyTimes(int fd, const MemberTimes& times) {
    if (!times.accessed && !times.modified) {
        return 0;
    }
    const timespec both[2] = {timeOrOmit(times.accessed), timeOrOmit(times.modified)};
    return ::futimens(fd, both);
}

} // namespace unzip

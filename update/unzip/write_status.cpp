/*
 * Reports failed or refused write steps: each function formats one line, passes it to
 * platform::debugTrace and returns the WriteStatus for its caller to pass on. Only systemFailure
 * reads errno, using strerror for the text and ENOSPC or EDQUOT to choose NoSpace.
 */
#include "write_status.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/debug_trace.h"

namespace unzip {

WriteStatus systemFailure(std::string_view what, std::string_view name, int error) {
    std::string line = "unzip: ";
    line += what;
    line += ' ';
    line += name;
    line += ": ";
    line += std::strerror(error);
    platform::debugTrace(line);
    return error == ENOSPC || error == EDQUOT ? WriteStatus::NoSpace : WriteStatus::Failed;
}

WriteStatus refusal(std::string_view name, std::string_view why) {
    std::string line = "unzip: refused ";
    line += name;
    line += ": ";
    line += why;
    platform::debugTrace(line);
    return WriteStatus::Refused;
}

} // namespace unzip

/*
 * Supplies the POSIX socket library, whose start always succeeds, as one instance shared by the
 * whole process.
 */
#include "socket_library.h"

namespace update {
namespace {

class PosixSocketLibrary : public SocketLibrary {
public:
    bool start() override { return true; }
};

} // namespace

SocketLibrary& systemSocketLibrary() {
    static PosixSocketLibrary library;
    return library;
}

} // namespace update

#pragma once

namespace update {

// Whether the platform's sockets can be used. Windows builds must start a socket
// library before the first socket is made, and refuse to run when it cannot be
// started; a test puts a failing library in its place to reach that refusal.
class SocketLibrary {
public:
    virtual ~SocketLibrary() = default;
    // True when sockets can be made from now on; false when they cannot.
    virtual bool start() = 0;
};

// The sockets of this system: they need no start, so they can always be used.
SocketLibrary& systemSocketLibrary();

} // namespace update

#pragma once

#include "update/engine/link/report_link.h"

namespace update {

class ISimpleSocket;

// The connection to the lobby client as the controller drives it (CSocket32;
// tests and tools put stand-ins in its place). Start and stop are called on the
// UI thread; the receiver is called on the link's own thread.
class LobbyLink : public ReportLink {
public:
    // Starts receiving into `receiver` (not owned; it outlives stop()). False when
    // the link cannot start.
    virtual bool Start(ISimpleSocket* receiver) = 0;
    // Ends the connection and returns once no receiver call is in progress.
    virtual void stop() = 0;
};

} // namespace update

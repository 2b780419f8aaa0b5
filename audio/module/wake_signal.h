#pragma once

// A flag that one thread raises and another thread's event loop watches: an eventfd,
// readable while the flag is up. Raising it is one non-blocking write, safe on a
// thread that must not wait or allocate (SDL's audio thread).

#include "platform/file_descriptor.h"

namespace audio {

class WakeSignal {
public:
    // Without a descriptor to spare the signal is dead: descriptor() is -1 and raise()
    // does nothing.
    WakeSignal();

    // Readable while raised; watch it for reading (QSocketNotifier).
    int descriptor() const { return m_descriptor.get(); }
    // Any thread. Raising a raised signal keeps it raised.
    void raise() const;
    // The watching thread, before it acts on the signal: raises from now on are new.
    void lower() const;

private:
    platform::FileDescriptor m_descriptor;
};

} // namespace audio

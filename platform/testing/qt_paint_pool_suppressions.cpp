// For suites and programs under test that paint large pictures or whole windows.
// Qt 6.4 blends and frees such pictures span by span on its own thread pool,
// locking with futexes inside Qt; on a real X server its event-queue and D-Bus
// threads (through GLib) do the same. The system's Qt and GLib are not built with
// ThreadSanitizer, so it sees none of that locking and reports races whose both
// sides are theirs. Only those are left out, and only where this is linked: the
// suites that test our threads with Qt's event loop (the controller on Qt, the
// window's behaviour) run without suppressions.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so.6\n"
           "race:libQt6Gui.so.6\n"
           "race:libQt6XcbQpa.so.6\n"
           "race:libQt6DBus.so.6\n"
           "race:libglib-2.0.so.0\n";
}

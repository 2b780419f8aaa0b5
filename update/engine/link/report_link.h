#pragma once

namespace update {

// Sends an ended task's record back to the lobby client. Called on the UI thread,
// with no lock of the engine held, one report at a time in the order the tasks
// ended; it may block for as long as the link allows (CSocket32::kSendTimeout)
// when the lobby client stops reading.
class ReportLink {
public:
    virtual ~ReportLink() = default;
    virtual void SendReport(const char* bytes, int length) = 0;
};

} // namespace update

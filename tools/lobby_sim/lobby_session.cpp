#include "lobby_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/terminal_text.h"
#include "sim_records.h"
#include "update/engine/base/task_record.h"
#include "update/engine/link/record_check.h"

namespace lobby_sim {
namespace {

// --split cuts a write this many bytes before its end: half a record.
constexpr std::size_t kSplitTail = update::kWireRecordSize / 2;
// The pause between the two parts of a --split write.
constexpr std::chrono::milliseconds kSplitPause{100};
// Long enough for Update to fail one connection attempt while nobody listens.
constexpr std::chrono::milliseconds kRestartPause{600};

// Names of garbage records hold control characters; they must not break the line.
void print(const std::string& text) {
    std::string line = platform::terminalSafe(text, platform::LineBreaks::Replace);
    line += '\n';
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

// The deadline is fixed once here, so every later wait, including those in restart, shares one
// timeout budget.
LobbySession::LobbySession(const SimOptions& options, int port)
    : m_options(options)
    , m_port(port)
    , m_deadline(Clock::now() + std::chrono::seconds(options.timeoutSeconds))
    , m_random(options.seed) {}

int LobbySession::run() {
    std::string error;
    if (!m_server.listen(m_port, error)) {
        std::fprintf(stderr, "lobby-sim: %s\n", error.c_str());
        return 1;
    }
    print("listening on 127.0.0.1:" + std::to_string(m_port));
    // The first connection is awaited before any step; if it never comes, no step runs and the
    // summary says steps were unfinished.
    bool completed = ensureConnected();
    for (const Step& step : m_options.steps) {
        if (!completed) {
            break;
        }
        completed = runStep(step);
    }
    if (completed) {
        // A coalesced record still held after the last step is sent before the final wait, or its
        // report could never arrive.
        flushHeld();
        while (!m_outstanding.empty() && !timedOut()) {
            pump(m_deadline);
        }
    }
    // With rooms 3 and 7 unanswered the line reads "timed out: missing rooms 3 7"; with a step
    // unfinished and nothing outstanding it ends in "(none)".
    if (!m_outstanding.empty() || !completed) {
        std::string rooms;
        for (const auto& record : m_outstanding) {
            rooms += " " + std::to_string(recordRoom(record));
        }
        print("timed out:" + (completed ? std::string() : std::string(" steps unfinished;")) +
              " missing rooms" + (rooms.empty() ? std::string(" (none)") : rooms));
        return 1;
    }
    print("done reports=" + std::to_string(m_reports));
    // m_failed is set only by onReport, so a run whose reports are all equal with flag 0 exits 0.
    return m_failed ? 1 : 0;
}

bool LobbySession::runStep(const Step& step) {
    // Every step but Task first sends out a held record, so a coalesced pair never spans a wait,
    // sleep, restart or garbage step.
    if (step.kind != StepKind::Task) {
        flushHeld();
    }
    switch (step.kind) {
    case StepKind::Task:
        sendTask(step.task);
        return true;
    case StepKind::WaitReports:
        return waitUntil(static_cast<std::size_t>(step.number));
    case StepKind::Sleep: {
        const auto end = Clock::now() + std::chrono::milliseconds(step.number);
        // Sleep keeps reading, so reports that arrive during it are counted and checked.
        while (Clock::now() < end) {
            pump(end);
        }
        return true;
    }
    case StepKind::Restart:
        return restart();
    case StepKind::Garbage:
        sendGarbage(static_cast<std::size_t>(step.number));
        return true;
    }
    return false;
}

bool LobbySession::ensureConnected() {
    if (m_server.connected()) {
        return true;
    }
    // accept waits at most until the deadline; false leaves the session unconnected and the caller
    // stops.
    if (!m_server.accept(m_deadline)) {
        return false;
    }
    // A new connection starts on a record boundary.
    m_reportStream.reset();
    print("connected");
    return true;
}

bool LobbySession::restart() {
    // Reports already received are read before closing, so they are not lost with the connection.
    drainReports();
    m_server.closeAll();
    print("restarting");
    std::this_thread::sleep_for(kRestartPause);
    std::string error;
    if (!m_server.listen(m_port, error)) {
        std::fprintf(stderr, "lobby-sim: %s\n", error.c_str());
        return false;
    }
    return ensureConnected();
}

std::optional<std::string> LobbySession::expect(const std::string& record) {
    update::TaskWireImage image;
    // record must hold at least kWireRecordSize bytes.
    std::memcpy(&image, record.data(), update::kWireRecordSize);
    // A record the checker refuses gets no report, so it is not added to m_outstanding; the
    // returned text says why, for the "sent" line.
    if (const auto refusal = update::recordRefusal(image)) {
        return "refused (" + *refusal + "): no report expected";
    }
    const std::int32_t room = recordRoom(record);
    // Reports are matched by room, so a second record for a room already outstanding is not
    // tracked.
    const bool duplicate = std::any_of(m_outstanding.begin(), m_outstanding.end(),
                                       [&](const auto& sent) { return recordRoom(sent) == room; });
    if (duplicate) {
        return "duplicate: no report expected";
    }
    m_outstanding.push_back(record);
    return std::nullopt;
}

void LobbySession::sendTask(const SimTask& task) {
    // What has been reported decides whether the room is still outstanding.
    drainReports();
    const std::string record = buildRecord(task, m_options.flag, m_options.noNul);
    const auto unreported = expect(record);
    print("sent room=" + std::to_string(task.room) + " name=" + recordName(record) +
          (unreported ? " " + *unreported : ""));
    // With --coalesce, records go out two at a time: the first is held, and the second is sent
    // joined to it in one write.
    if (!m_options.coalesce) {
        writeOut(record);
    } else if (m_held.empty()) {
        m_held = record;
    } else {
        writeOut(m_held + record);
        m_held.clear();
    }
}

void LobbySession::sendGarbage(std::size_t count) {
    drainReports();
    const std::string bytes = garbageBytes(m_random, count);
    // Only whole records in the garbage are checked; a remainder shorter than kWireRecordSize is
    // sent but expects nothing.
    const std::size_t records = count / update::kWireRecordSize;
    for (std::size_t i = 0; i < records; ++i) {
        expect(bytes.substr(i * update::kWireRecordSize, update::kWireRecordSize));
    }
    print("sent garbage bytes=" + std::to_string(count) + " records=" + std::to_string(records));
    writeOut(bytes);
}

void LobbySession::flushHeld() {
    if (!m_held.empty()) {
        writeOut(m_held);
        m_held.clear();
    }
}

void LobbySession::writeOut(const std::string& bytes) {
    // Writes wait for a connection up to the deadline; with none, the bytes are dropped.
    if (!ensureConnected()) {
        return;
    }
    bool written;
    // With --split, the write is cut kSplitTail bytes before its end, so the second half of its
    // last record arrives after the pause.
    if (m_options.split && bytes.size() > kSplitTail) {
        const std::size_t cut = bytes.size() - kSplitTail;
        written = m_server.write(std::string_view(bytes).substr(0, cut));
        std::this_thread::sleep_for(kSplitPause);
        // The second part is skipped once the first has failed.
        written = written && m_server.write(std::string_view(bytes).substr(cut));
    } else {
        written = m_server.write(bytes);
    }
    if (!written) {
        print("connection closed by Update");
    }
}

void LobbySession::pump(Clock::time_point until) {
    if (!m_server.connected()) {
        // While unconnected, pump only waits for Update to connect again, resetting the report
        // stream as ensureConnected does.
        if (m_server.accept(until)) {
            m_reportStream.reset();
            print("connected");
        }
        return;
    }
    std::string bytes;
    // Bytes read before the connection closed are still passed on.
    if (!m_server.readSome(until, bytes)) {
        print("connection closed by Update");
    }
    received(bytes);
}

void LobbySession::drainReports() {
    for (;;) {
        std::string bytes;
        if (!m_server.connected()) {
            return;
        }
        // A deadline of now makes each read take only what is already waiting, and an empty read
        // ends the drain.
        if (!m_server.readSome(Clock::now(), bytes)) {
            print("connection closed by Update");
        }
        if (bytes.empty()) {
            return;
        }
        received(bytes);
    }
}

void LobbySession::received(const std::string& bytes) {
    // The stream holds partial records across calls and calls back once for each complete record.
    m_reportStream.append(bytes.data(), bytes.size(), [this](const char* report) {
        onReport(std::string(report, update::kWireRecordSize));
    });
}

void LobbySession::onReport(const std::string& report) {
    ++m_reports;
    const std::int32_t room = recordRoom(report);
    // The first byte is the report's flag, and any nonzero flag fails the run.
    const unsigned flag = static_cast<unsigned char>(report[0]);
    const auto sent = std::find_if(m_outstanding.begin(), m_outstanding.end(),
                                   [&](const auto& record) { return recordRoom(record) == room; });
    std::string verdict = "unexpected";
    if (sent != m_outstanding.end()) {
        // Comparing from byte 1 lets only the flag byte differ from the record sent: the same room
        // with another name is "different".
        verdict = report.compare(1, std::string::npos, *sent, 1) == 0 ? "equal" : "different";
        m_outstanding.erase(sent);
    }
    // Failure sticks: later equal reports do not clear it.
    m_failed = m_failed || verdict != "equal" || flag != 0;
    print("report room=" + std::to_string(room) + " flag=" + std::to_string(flag) + " " + verdict +
          " name=" + recordName(report));
}

bool LobbySession::waitUntil(std::size_t reports) {
    // Every report counts here, unexpected ones too, so a wait for N can end on reports for rooms
    // nobody sent.
    while (m_reports < reports) {
        if (timedOut()) {
            return false;
        }
        pump(m_deadline);
    }
    return true;
}

} // namespace lobby_sim

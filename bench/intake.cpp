// 100,000 task records from a lobby client on loopback, through the lobby link
// into the controller's queue, each task ending at once: how long intake takes
// (every row inserted), how long until every report is back, and whether memory
// returns to where it was once they have all ended.
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include "platform/debug_trace.h"
#include "platform/loopback_listener.h"
#include "update/engine/link/socket32.h"
#include "update/engine/queue/event_loop_host.h"
#include "update/engine/queue/task_list_view.h"
#include "update/engine/queue/update_controller.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRecords = 100000;
constexpr int kBatch = 500;

std::string wireRecord(std::int32_t room) {
    update::TaskWireImage image{};
    image.nRoomID = room;
    update::setWireText(image.g_GameName, "game " + std::to_string(room));
    update::setWireText(image.g_url, "http://127.0.0.1/" + std::to_string(room) + "/index.ini");
    update::setWireText(image.g_ver, "1.0");
    return std::string(reinterpret_cast<const char*>(&image), update::kWireRecordSize);
}

// Heap bytes in use, in MB: what a leak would grow. (The resident size also keeps
// freed pages that the allocator has not handed back yet.)
double heapInUseMegabytes() {
    return static_cast<double>(::mallinfo2().uordblks) / 1e6;
}

class CountingView : public update::QuietTaskListView {
public:
    void InsertRow(int, const std::string&) override { ++inserted; }
    std::atomic<int> inserted{0};
};

update::TaskResult endAtOnce(const std::shared_ptr<update::sUpdateStruct>& record) {
    record->pOwner->Post({update::MyMessageCode::TaskEnded, record, -1});
    return update::TaskResult::Failed;
}

void BM_IntakeThroughTheLink(benchmark::State& state) {
    // A debug trace line per message would be most of what is measured.
    platform::setDebugTraceSink(nullptr);
    std::string stream;
    for (int room = 0; room < kRecords; ++room) {
        stream += wireRecord(room);
    }
    const double heapBefore = heapInUseMegabytes();
    for (auto _ : state) {
        platform::LoopbackListener lobby;
        std::string error;
        if (!lobby.listen(0, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        update::CSocket32 link;
        link.setPort(lobby.port());
        update::EventLoopHost host;
        CountingView view;
        update::HeadlessWindow window(host);
        double acceptedSeconds = 0;
        double reportedSeconds = 0;
        std::size_t reportBytes = 0;
        {
            update::UpdateController controller({host, view, window, link}, endAtOnce,
                                                {100ms, 0ms, 60000ms});
            host.post([&controller] { controller.start(); });
            std::thread ui([&host] { host.loop().run(); });
            lobby.accept(Clock::now() + 5s);
            const auto begun = Clock::now();
            std::string reports;
            const auto drain = [&](Clock::time_point deadline) {
                reports.clear();
                lobby.readSome(deadline, reports, 1 << 20);
                reportBytes += reports.size();
            };
            for (int sent = 0; sent < kRecords; sent += kBatch) {
                lobby.write(std::string_view(stream).substr(sent * update::kWireRecordSize,
                                                            kBatch * update::kWireRecordSize));
                drain(Clock::now());
            }
            const auto deadline = Clock::now() + 60s;
            while (reportBytes < stream.size() && Clock::now() < deadline) {
                if (acceptedSeconds == 0 && view.inserted == kRecords) {
                    acceptedSeconds = std::chrono::duration<double>(Clock::now() - begun).count();
                }
                drain(Clock::now() + 10ms);
            }
            reportedSeconds = std::chrono::duration<double>(Clock::now() - begun).count();
            if (acceptedSeconds == 0) {
                acceptedSeconds = reportedSeconds;
            }
            controller.close(0);
            ui.join();
        }
        state.SetIterationTime(reportedSeconds);
        state.counters["accepted_s"] = acceptedSeconds;
        state.counters["reported_s"] = reportedSeconds;
        state.counters["reports"] = static_cast<double>(reportBytes / update::kWireRecordSize);
    }
    // Every task has ended and everything of the run is gone: nothing may remain.
    state.counters["heap_growth_MB"] = heapInUseMegabytes() - heapBefore;
}

BENCHMARK(BM_IntakeThroughTheLink)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();

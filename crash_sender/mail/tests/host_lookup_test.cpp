// Looking up the server's name: the system's resolver, a resolver that never
// answers, and cancellation while it is silent.
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include "crash_sender/mail/host_lookup.h"
#include "crash_sender/mail/send_report_mail.h"
#include "crash_sender/mail/status_text.h"

namespace crash_mail {
namespace {

using Clock = std::chrono::steady_clock;

// A resolver that answers nothing until the test ends, as name servers that never
// answer would. Its lookups own the gate they wait at, so they may outlive the test.
class StalledResolver {
public:
    ~StalledResolver() {
        const std::lock_guard guard(m_gate->lock);
        m_gate->open = true;
        m_gate->opened.notify_all();
    }

    HostLookup lookup() const {
        return [gate = m_gate](const std::string&, std::uint16_t) {
            std::unique_lock guard(gate->lock);
            gate->opened.wait(guard, [&] { return gate->open; });
            return std::optional<ServerEndpoint>();
        };
    }

private:
    struct Gate {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

std::uint16_t portOf(const ServerEndpoint& endpoint) {
    return endpoint.address.ss_family == AF_INET
               ? ntohs(reinterpret_cast<const sockaddr_in*>(&endpoint.address)->sin_port)
               : ntohs(reinterpret_cast<const sockaddr_in6*>(&endpoint.address)->sin6_port);
}

TEST(HostLookupTest, SystemResolverGivesTheAddressWithThePort) {
    const std::pair<const char*, int> cases[] = {
        {"127.0.0.1", AF_INET}, {"::1", AF_INET6}, {"localhost", AF_INET}};
    for (const auto& [host, family] : cases) {
        SCOPED_TRACE(host);
        SendStatus status;
        const LookupResult found = lookUpCancellable(host, 587, status, std::chrono::seconds(10));
        ASSERT_EQ(found.outcome, LookupOutcome::Found);
        EXPECT_EQ(found.endpoint.address.ss_family, family);
        EXPECT_EQ(portOf(found.endpoint), 587);
    }
}

TEST(HostLookupTest, LookupThatNeverAnswersIsAbandonedAtTheTimeout) {
    StalledResolver resolver;
    SendStatus status;
    const auto started = Clock::now();
    const LookupResult found = lookUpCancellable("stalled.example", 25, status,
                                                 std::chrono::milliseconds(300), resolver.lookup());
    EXPECT_EQ(found.outcome, LookupOutcome::NotFound);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
}

// Regression: Ctrl-C was not honoured while the name servers did not answer; the
// send went on for as long as the resolver took (9 to 19 s).
TEST(HostLookupTest, CancelDuringAStalledLookupEndsTheSendWithinASecond) {
    StalledResolver resolver;
    MailJob job;
    job.from = "crash@example.com";
    job.to = "dev@example.com";
    job.server = "stalled.example";
    job.lookup = resolver.lookup();
    SendStatus status;
    auto send = std::async(std::launch::async, [&] { return SendReportMail(job, status); });
    // Long enough for the send to be waiting for the resolver.
    EXPECT_EQ(send.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    const auto cancelled = Clock::now();
    status.requestCancel();
    ASSERT_EQ(send.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_LT(Clock::now() - cancelled, std::chrono::seconds(3));
    EXPECT_EQ(send.get(), SendResult::kFailed);
    const std::vector<std::string> lines = status.TakeStatus().lines;
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(kMailStarting),
                                               lookingUpLine("stalled.example", 25),
                                               std::string(kMailBroken)}));
}

} // namespace
} // namespace crash_mail

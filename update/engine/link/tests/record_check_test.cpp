/*
 * Checks recordRefusal on a well-formed task record changed one field at a time. A text field
 * whose whole array is filled, so no terminator lies inside it, is refused. So is a URL that is
 * not http or https, where the scheme is matched regardless of case and a bare "http:/" is
 * refused. Each refusal message is compared exactly.
 */
#include "update/engine/link/record_check.h"

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "update/engine/base/task_record.h"

namespace {

using update::TaskWireImage;

// A record that passes every check; each case starts from a fresh copy and changes only one thing.
TaskWireImage goodRecord() {
    TaskWireImage record{};
    record.nRoomID = 9;
    update::setWireText(record.g_GameName, "游戏");
    update::setWireText(record.g_url, "http://127.0.0.1/index.ini");
    update::setWireText(record.g_ver, "1.0");
    return record;
}

TEST(RecordRefusal, RunsOnlyRecordsAWindowsLobbyClientCouldSend) {
    const struct {
        const char* name;
        std::function<void(TaskWireImage&)> change;
        const char* refusal; // nullptr: accepted
    } cases[] = {
        {"well formed", [](TaskWireImage&) {}, nullptr},
        {"https in capitals", [](TaskWireImage& r) { update::setWireText(r.g_url, "HTTPS://h/i"); },
         nullptr},
        {"name fills its field",
         [](TaskWireImage& r) { std::memset(r.g_GameName, 'n', sizeof r.g_GameName); },
         "g_GameName has no end inside its field"},
        {"URL fills its field", [](TaskWireImage& r) { std::memset(r.g_url, 'u', sizeof r.g_url); },
         "g_url has no end inside its field"},
        {"version fills its field",
         [](TaskWireImage& r) { std::memset(r.g_ver, '1', sizeof r.g_ver); },
         "g_ver has no end inside its field"},
        {"file URL", [](TaskWireImage& r) { update::setWireText(r.g_url, "file:///etc/passwd"); },
         "g_url is not an http or https URL"},
        {"ftp URL", [](TaskWireImage& r) { update::setWireText(r.g_url, "ftp://h/i"); },
         "g_url is not an http or https URL"},
        {"empty URL", [](TaskWireImage& r) { update::setWireText(r.g_url, ""); },
         "g_url is not an http or https URL"},
        {"scheme only", [](TaskWireImage& r) { update::setWireText(r.g_url, "http:/"); },
         "g_url is not an http or https URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TaskWireImage record = goodRecord();
        // The memset cases fill every byte of the array, the last one included, so the field has
        // no end inside it.
        c.change(record);
        const auto refusal = update::recordRefusal(record);
        if (c.refusal) {
            EXPECT_EQ(refusal, std::string(c.refusal));
        } else {
            // An unexpected refusal prints its message with the failure.
            EXPECT_FALSE(refusal) << *refusal;
        }
    }
}

} // namespace

/*
 * Checks that unzip::memberName turns a member's raw name bytes into its on-disk name: UTF-8
 * passes through, bytes made by platform::legacyFromUtf8 come back as the UTF-8 text, backslashes
 * become slashes, and any other bytes stay as they are, so distinct names stay distinct.
 */
#include "update/unzip/member_name.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/text_codec.h"

namespace {

struct NameCase {
    const char* what;
    std::string raw;
    std::string expected;
};

TEST(MemberName, KeepsUtf8ConvertsGbkAndKeepsAnyOtherBytes) {
    const NameCase cases[] = {
        {"ASCII", "data/maps/1.map", "data/maps/1.map"},
        {"UTF-8", "配置/设置.ini", "配置/设置.ini"},
        {"GBK from Chinese Windows", platform::legacyFromUtf8("数据/说明.txt"), "数据/说明.txt"},
        {"Windows separators", "data\\maps\\1.map", "data/maps/1.map"},
        {"GBK with Windows separators", platform::legacyFromUtf8("数据\\说明.txt"),
         "数据/说明.txt"},
        // Regression: these all became "n\uFFFD\uFFFD.txt" and overwrote each other.
        {"neither UTF-8 nor GBK", "n\xff\xfe.txt", "n\xff\xfe.txt"},
        {"another such name", "n\xff\xfd.txt", "n\xff\xfd.txt"},
        {"a lone byte past ASCII", "caf\xe9", "caf\xe9"},
        {"bytes kept, separators still turned", "a\\\xff", "a/\xff"},
    };
    for (const auto& c : cases) {
        // Every case shares one EXPECT_EQ, so the trace labels a failure with the case's
        // description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unzip::memberName(c.raw), c.expected);
    }
}

} // namespace

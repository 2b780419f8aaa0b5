/*
 * Checks that fillMessage replaces each %s blank, in order, with the next value and leaves
 * everything else alone.
 */
#include "update/engine/base/update_messages.h"

#include <gtest/gtest.h>

namespace {

using update::messages::fillMessage;

TEST(FillMessage, FillsBlanksInOrderAndLeavesTheRest) {
    const struct {
        std::string_view text;
        std::initializer_list<std::string_view> values;
        std::string_view expected;
    } cases[] = {
        {update::messages::kRenameFailed,
         {"a.txt", "b.txt", "17"},
         "rename执行失败,源文件:a.txt,目标文件:b.txt.错误号:17"},
        {update::messages::kUrlMissing, {"http://h/%s%d"}, "更新URL(http://h/%s%d)文件不存在."},
        {"100% of %s", {"x"}, "100% of x"},
        {"%s and %s", {"one"}, "one and %s"},
        {"no blanks", {"unused"}, "no blanks"},
        {"%", {"x"}, "%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fillMessage(c.text, c.values), c.expected) << c.text;
    }
}

} // namespace

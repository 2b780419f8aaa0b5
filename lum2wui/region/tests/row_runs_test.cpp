// Rows of a region as run ends, their exclusive-or, and bands of alike rows.
#include "lum2wui/region/row_runs.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lum2wui/region/band_collector.h"

namespace {

using lum2wui::BandCollector;
using lum2wui::RowRuns;

// Appends the runs in the order given. Each pair is a left end and a right end, with the right end
// not included, as the joining of (0, 3) and (3, 5) shows.
RowRuns row(std::initializer_list<std::pair<int, int>> runs) {
    RowRuns made;
    for (const auto& [left, right] : runs) {
        made.append(left, right);
    }
    return made;
}

// ends() lists left and right ends in turn; (2, 2) and (5, 4) hold no pixels and leave nothing.
TEST(RowRuns, AppendJoinsTouchingRunsAndDropsEmptyOnes) {
    EXPECT_EQ(row({{0, 3}, {3, 5}}).ends(), (std::vector<int>{0, 5}));
    EXPECT_EQ(row({{-4, -2}, {0, 1}}).ends(), (std::vector<int>{-4, -2, 0, 1}));
    EXPECT_EQ(row({{2, 2}, {5, 4}}).ends(), std::vector<int>{});
}

struct ExclusiveOrCase {
    const char* name;
    RowRuns a;
    RowRuns b;
    std::vector<int> expected;
};

// Every case runs both ways round, since the exclusive-or must not depend on the order of its
// inputs.
TEST(RowRuns, ExclusiveOrKeepsPixelsInExactlyOneRow) {
    const ExclusiveOrCase cases[] = {
        {"disjoint", row({{0, 2}}), row({{5, 7}}), {0, 2, 5, 7}},
        {"touching runs join", row({{0, 5}}), row({{5, 8}}), {0, 8}},
        {"the same run twice leaves nothing", row({{3, 9}}), row({{3, 9}}), {}},
        {"a run inside another cuts a hole", row({{0, 10}}), row({{4, 6}}), {0, 4, 6, 10}},
        {"overlap keeps both outer parts", row({{0, 6}}), row({{4, 10}}), {0, 4, 6, 10}},
        {"sharing a left end", row({{0, 6}}), row({{0, 2}}), {2, 6}},
        {"an empty row changes nothing", row({{-3, 1}, {4, 5}}), row({}), {-3, 1, 4, 5}},
    };
    for (const ExclusiveOrCase& test : cases) {
        SCOPED_TRACE(test.name);
        RowRuns result;
        result.assignExclusiveOr(test.a, test.b);
        EXPECT_EQ(result.ends(), test.expected);
        result.assignExclusiveOr(test.b, test.a);
        EXPECT_EQ(result.ends(), test.expected);
    }
}

// Rows are given as first row included and first row excluded. (0, 2) and (2, 3) meet, so rows 0
// to 2 become one 4 x 3 rectangle. Rows 5 and 6 hold the same run but are not next to rows 0 to 2,
// so they get their own rectangle. Row 7's two runs give two more, 4 in all.
TEST(BandCollector, AlikeNeighbouringRowsShareARectangleButRowsApartDoNot) {
    BandCollector bands;
    bands.addRows(0, 2, row({{0, 4}}));
    bands.addRows(2, 3, row({{0, 4}}));
    bands.addRows(5, 7, row({{0, 4}})); // rows 3 and 4 hold nothing
    bands.addRows(7, 8, row({{1, 2}, {3, 4}}));
    const QRegion region = bands.region();
    const QRegion expected =
        QRegion(0, 0, 4, 3) + QRegion(0, 5, 4, 2) + QRegion(1, 7, 1, 1) + QRegion(3, 7, 1, 1);
    EXPECT_TRUE((region ^ expected).isEmpty());
    EXPECT_EQ(region.rectCount(), 4);
}

} // namespace

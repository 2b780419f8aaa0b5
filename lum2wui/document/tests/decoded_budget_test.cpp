/*
 * Tests `DecodedBudget` and `BudgetShare`. `DecodedBudget` is a byte allowance: `take` lowers it
 * only when the whole request fits, and `giveBack` raises it but never past the limit.
 * `BudgetShare` takes its bytes when it is built and returns them when it is destroyed or assigned
 * over. A move hands the held bytes to the new share without returning them.
 */
#include "lum2wui/document/decoded_budget.h"

#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace {

using lum2wui::BudgetShare;
using lum2wui::DecodedBudget;

TEST(DecodedBudget, TakesWhatFitsAndNothingOfWhatDoesNot) {
    DecodedBudget budget(100);
    // The steps run against one budget, so each row's left value carries over into the next row.
    const struct {
        const char* step;
        std::uint64_t bytes;
        bool taken;
        std::uint64_t left;
    } steps[] = {
        {"a part", 60, true, 40},
        {"more than is left", 41, false, 40},
        {"exactly what is left", 40, true, 0},
        {"a byte when nothing is left", 1, false, 0},
        {"nothing", 0, true, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        EXPECT_EQ(budget.take(s.bytes), s.taken);
        EXPECT_EQ(budget.available(), s.left);
    }
    // From 0 left, giving back 70 leaves 70.
    budget.giveBack(70);
    EXPECT_EQ(budget.available(), 70u);
    budget.giveBack(1000); // more than was taken: never beyond the limit
    EXPECT_EQ(budget.available(), 100u);
    // A default-built budget starts at kDocumentDecodedBytes.
    EXPECT_EQ(DecodedBudget().available(), lum2wui::kDocumentDecodedBytes);
}

TEST(BudgetShare, GivesItsBytesBackWhenItGoes) {
    DecodedBudget budget(100);
    {
        BudgetShare first(budget, 70);
        EXPECT_TRUE(first.held());
        // 31 does not fit in the 30 left, so this share holds nothing and returns nothing when it
        // goes.
        BudgetShare refused(budget, 31);
        EXPECT_FALSE(refused.held());
        EXPECT_EQ(budget.available(), 30u);
        BudgetShare moved(std::move(first));
        EXPECT_EQ(budget.available(), 30u) << "a move gives nothing back";
        std::optional<BudgetShare> second(std::in_place, budget, 30);
        EXPECT_EQ(budget.available(), 0u);
        moved = std::move(*second); // gives the 70 back, keeps the 30
        EXPECT_EQ(budget.available(), 70u);
        // second was moved from, so resetting it returns nothing.
        second.reset();
        EXPECT_EQ(budget.available(), 70u);
    }
    // Leaving the scope destroys moved, which still holds 30, and two shares that hold nothing,
    // which restores the full 100.
    EXPECT_EQ(budget.available(), 100u);
}

} // namespace

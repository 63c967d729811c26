/*
 * Checks the built-in wear table and the comparison made from it. WearCurve holds sixteen chip
 * rows, one of them the pooled row "*", and each row has seven cycle bands with a count, a median
 * and a middle range. A chip cell without its own data repeats the pooled numbers.
 * WearComparison::make picks the band for a cycle count and the chip's cell, or the pooled row
 * when the chip is unknown, then judges health against the middle range; its text methods show
 * that result.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "core/analysis/WearComparison.h"
#include "core/analysis/WearCurve.h"
#include "core/support/LocaleContext.h"

using namespace vantorel;

TEST(WearCurve, SixteenRowsOfSevenCompleteCells) {
    const auto& cells = WearCurve::cells();
    ASSERT_EQ(cells.size(), 16u);
    ASSERT_EQ(WearCurve::chips().size(), 16u);
    int own = 0;
    for (const auto& chip : WearCurve::chips()) {
        ASSERT_EQ(cells.at(chip).size(), 7u) << chip;
        for (const auto& b : WearCurve::buckets()) {
            const auto& c = cells.at(chip).at(b.key);
            // Every cell, own or fallback, must have a median and both middle bounds.
            EXPECT_TRUE(c.median && c.middleLow && c.middleHigh);
            if (chip == "*") {
                EXPECT_EQ(c.basis, "all");
            }
            // Counts cells backed by their own chip data; the table has 21 of them in all.
            if (c.basis == "chip") ++own;
            if (c.basis == "fallback") {
                // A fallback cell carries the pooled numbers of its band.
                const auto& p = cells.at("*").at(b.key);
                EXPECT_EQ(c.count, p.count);
                EXPECT_EQ(c.median, p.median);
                EXPECT_EQ(c.middleLow, p.middleLow);
                EXPECT_EQ(c.middleHigh, p.middleHigh);
            }
        }
    }
    EXPECT_EQ(own, 21);
    // The last band's label uses an en dash and a thousands separator, while its key is "900+".
    EXPECT_EQ(WearCurve::buckets().back().label, "900\u20132,000");
}

TEST(WearCurve, FirstUseFromManyThreadsSeesOneTable) {
    std::vector<const void*> seen(8);
    std::vector<std::thread> threads;
    // Each thread records the table's address on first use; one distinct address shows that a
    // single table was built.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = &WearCurve::cells(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<const void*>(seen.begin(), seen.end()).size(), 1u);
}

TEST(WearComparison, BandsCellsAndVerdicts) {
    using V = WearComparison::Verdict;
    struct Case {
        int health, cycles;
        std::optional<std::string> chip;
        std::optional<std::string> band;
        int count = 0, median = 0, low = 0, high = 0;
        std::string basis;
        V verdict = V::typical;
    };
    // The verdict counts the range bounds as inside: 95 and 100 against 95-100 are typical, 94 is
    // below and 97 against 88-96 is above. 99 cycles is still in band 0-99 and 2,000 is in 900+.
    // M3 Pro uses its own cell in 0-99 and the pooled numbers in 100-199, while an unknown chip
    // gets basis "all". Health of 0 or 101, or cycles of -1 or 2,001, give no comparison.
    const Case cases[] = {
        {95, 50, std::nullopt, "0-99", 738, 98, 95, 100, "all", V::typical},
        {94, 50, std::nullopt, "0-99", 738, 98, 95, 100, "all", V::below},
        {100, 50, std::nullopt, "0-99", 738, 98, 95, 100, "all", V::typical},
        {90, 99, std::nullopt, "0-99", 738, 98, 95, 100, "all", V::below},
        {97, 100, std::nullopt, "100-199", 309, 93, 88, 96, "all", V::above},
        {80, 2000, std::nullopt, "900+", 72, 80, 76, 82, "all", V::typical},
        {100, 10, "M3 Pro", "0-99", 20, 100, 100, 100, "chip", V::typical},
        {99, 10, "M3 Pro", "0-99", 20, 100, 100, 100, "chip", V::below},
        {93, 150, "M3 Pro", "100-199", 309, 93, 88, 96, "fallback", V::typical},
        {95, 50, "Z9 Ultra", "0-99", 738, 98, 95, 100, "all", V::typical},
        {0, 50, std::nullopt, std::nullopt, 0, 0, 0, 0, "", V::typical},
        {101, 50, std::nullopt, std::nullopt, 0, 0, 0, 0, "", V::typical},
        {95, -1, std::nullopt, std::nullopt, 0, 0, 0, 0, "", V::typical},
        {95, 2001, std::nullopt, std::nullopt, 0, 0, 0, 0, "", V::typical},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.health << " at " << c.cycles << " " << c.chip.value_or("-"));
        auto w = WearComparison::make(c.health, c.cycles, c.chip);
        ASSERT_EQ(w.has_value(), c.band.has_value());
        if (!w) continue;
        EXPECT_EQ(w->bucket.key, *c.band);
        EXPECT_EQ(w->count, c.count);
        EXPECT_EQ(w->median, c.median);
        EXPECT_EQ(w->middleLow, c.low);
        EXPECT_EQ(w->middleHigh, c.high);
        EXPECT_EQ(w->basis, c.basis);
        EXPECT_EQ(w->verdict(), c.verdict);
        EXPECT_EQ(w->isTypical(), c.verdict == V::typical);
        EXPECT_EQ(w->healthPercent, c.health);
        EXPECT_EQ(w->cycleCount, c.cycles);
    }
}

TEST(WearComparison, Texts) {
    ScopedLocale pin({"en_US", "Europe/Berlin"});
    struct Case {
        int health, cycles;
        const char* headline;
        const char* row;
        const char* range;
    } cases[] = {
        {95, 50, "Ordinary capacity for 50 cycles", "typical", "95% to 100%"},
        {97, 150, "Above ordinary for 150 cycles", "above typical", "88% to 96%"},
        {70, 1500, "Below ordinary for 1500 cycles", "below typical", "76% to 82%"},
    };
    // The headline and row text follow the verdict. The range text is the band's middle range: 70%
    // at 1,500 cycles is below 76% to 82%.
    for (const auto& c : cases) {
        auto w = WearComparison::make(c.health, c.cycles);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->headline(), c.headline);
        EXPECT_EQ(w->rowValue(), c.row);
        EXPECT_EQ(w->rangeText(), c.range);
    }
    EXPECT_EQ(WearComparison::percent(95), "95%");
}

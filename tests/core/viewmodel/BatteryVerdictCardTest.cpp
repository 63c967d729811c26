/*
 * Tests how BatteryVerdictCard sorts a biography into a shape and words its headline and detail.
 * The first test walks priority cases: a disconnected cell or a permanent failure status, then
 * health below 80%, then cycles reaching a nonzero rated count, and otherwise healthy. The second
 * test pins the locale and a fixed now. It checks that the age sentence and the optional
 * battery-life sentence are joined by a single space and that either may stand alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "BatteryPagesFixtures.h"
#include "core/viewmodel/BatteryVerdictCard.h"

using namespace vantorel;
using namespace vantorel::battery_test;

namespace {

using Shape = BatteryVerdictCard::Shape;

// Fills only health, cycle count and rated cycle count, so each case adds just the fields it means
// to test.
BatteryBiography biography(std::optional<double> health, std::optional<std::int64_t> cycles,
                           std::optional<std::int64_t> design) {
    BatteryBiography b;
    b.healthPercent = health;
    b.cycleCount = cycles;
    b.designCycleCount = design;
    return b;
}

} // namespace

TEST(BatteryVerdictCard, ShapeFirstMatchWins) {
    // Health 70 alone would be worn, yet one disconnected cell puts the card in the fault shape
    // first.
    auto faulty = biography(70, 100, 1000);
    faulty.cellDisconnectCount = 1;
    auto failed = biography(95, 100, 1000);
    failed.permanentFailureStatus = 2;
    auto cleared = biography(95, 100, 1000);
    // An explicit zero disconnect count must not count as a fault merely because the field is set.
    cleared.cellDisconnectCount = 0;
    // Carries nothing but an average temperature, which the shape does not look at.
    BatteryBiography temperatureOnly;
    temperatureOnly.averageTemperature = 30;
    const struct {
        const char* what;
        BatteryBiography biography;
        Shape shape;
        std::string headline;
    } cases[] = {
        {"a fault outranks wear", faulty, Shape::fault, "Battery reports a fault"},
        {"permanent failure", failed, Shape::fault, "Battery reports a fault"},
        {"a disconnect count of 0 is no fault", cleared, Shape::healthy, "Battery is in good shape"},
        {"80.0 is not worn", biography(80.0, 999, 1000), Shape::healthy, "Battery is in good shape"},
        {"79.9 is worn whatever the cycles", biography(79.9, 10, 1000), Shape::wornCapacity, "The battery is worn"},
        {"cycles reach the rated count", biography(90, 1000, 1000), Shape::wornCycles, "The battery is worn"},
        {"a rated count of 0 never wears", biography(90, 5, 0), Shape::healthy, "Battery is in good shape"},
        {"cycles without a rated count", biography(90, 5000, std::nullopt), Shape::healthy,
         "Battery is in good shape"},
        {"only the average temperature", temperatureOnly, Shape::healthy, "Battery is in good shape"},
        {"nothing known", BatteryBiography{}, Shape::healthy, "Battery is in good shape"},
    };
    for (const auto& c : cases) {
        // The third argument is the battery-life spread; shape and headline do not need one.
        const BatteryVerdictCard card{c.biography, utc(2025, 6, 15), std::nullopt};
        EXPECT_EQ(card.shape(), c.shape) << c.what;
        EXPECT_EQ(card.headline(), c.headline) << c.what;
    }
}

TEST(BatteryVerdictCard, DetailJoinsAgeAndLifeSentences) {
    ScopedLocale pin(kUTC);
    const Instant now = utc(2025, 6, 15);
    auto fiveMonths = biography(95, 100, 1000);
    // From 10 January to 15 June is five whole months, so the age reads 0 y 5 mo.
    fiveMonths.firstUsedAt = utc(2025, 1, 10);
    // This biography has no first-use date, so the expected "1 y 2 mo" comes from the operating
    // hours instead.
    auto wornByCycles = biography(90, 1000, 1000);
    wornByCycles.totalOperatingHours = 10'228; // 14 months of 730.5 h
    auto wornByCapacity = biography(79.9, 10, 1000);
    // Two years and two weeks before now gives the "2 y 0 mo" in the worn-capacity sentence.
    wornByCapacity.firstUsedAt = utc(2023, 6, 1);
    auto faulty = fiveMonths;
    faulty.cellDisconnectCount = 2;
    const std::pair<std::string, std::string> spread{"3 hr, 10 min", "9 hr, 40 min"};
    // The expected battery-life sentence, built from the two ends of the spread above.
    const std::string life = "It lasts from 3 hr, 10 min to 9 hr, 40 min, depending on what you put it through.";
    const struct {
        const char* what;
        BatteryBiography biography;
        std::optional<std::pair<std::string, std::string>> spread;
        std::optional<std::string> detail;
    } cases[] = {
        {"age alone, no trailing blank", fiveMonths, std::nullopt,
         "Has run for 0 y 5 mo. Wear is normal for that much use, and no cell has dropped out."},
        {"age and life", fiveMonths, spread,
         "Has run for 0 y 5 mo. Wear is normal for that much use, and no cell has dropped out. " + life},
        {"life alone without an age", biography(95, 100, 1000), spread, life},
        {"life with equal ends", biography(95, 100, 1000), std::pair<std::string, std::string>{"5 hr", "5 hr"},
         "It lasts from 5 hr to 5 hr, depending on what you put it through."},
        {"neither", biography(95, 100, 1000), std::nullopt, std::nullopt},
        {"worn by cycles names both counts", wornByCycles, std::nullopt,
         "It has run 1 y 2 mo. 1000 of a rated 1000 — the resource is used up."},
        {"worn capacity rounds the health down", wornByCapacity, std::nullopt,
         "It has run 2 y 0 mo. Capacity is down to 79% — below the 80% at which a battery counts as worn out."},
        {"fault", faulty, std::nullopt,
         "Has run for 0 y 5 mo. The battery reports a cell fault — this is the one case worth a service visit."},
    };
    for (const auto& c : cases) {
        // The card with neither an age nor a spread must give no detail at all rather than an
        // empty string.
        const BatteryVerdictCard card{c.biography, now, c.spread};
        EXPECT_EQ(card.detail(kUTC), c.detail) << c.what;
    }
}

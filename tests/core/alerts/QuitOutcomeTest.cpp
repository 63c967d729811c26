/*
 * Tests how a quit outcome is decided from before- and after-quit power, remaining energy and
 * whether the app runs again, how receipt ids are formatted in UTC, and how QuitReading picks its
 * values from live battery state. The gained minutes are remaining energy over the new draw minus
 * over the old draw, times 60, truncated.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "core/alerts/QuitOutcome.h"
#include "core/alerts/QuitReading.h"
#include "core/domain/QuitReceiptSample.h"

namespace vantorel {
namespace {

// One row of the outcome table: the inputs to QuitOutcome::evaluate and the expected kind, minutes
// and drop.
struct OutcomeCase {
    const char* name;
    bool onBattery;
    double pre;
    double post;
    std::optional<double> remainingWh;
    bool stillRunning;
    QuitOutcome expected;
};

TEST(QuitOutcome, DecidesByDropRemainingEnergyAndRelaunch) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const OutcomeCase cases[] = {
        {"12 to 8 W at 40 Wh truncates 99.99999 minutes", true, 12, 8, 40, false, QuitOutcome::measured(4, 99)},
        {"10 to 5 W at 30 Wh", true, 10, 5, 30, false, QuitOutcome::measured(5, 180)},
        {"drop 0.7 below 8 % of 10 W", true, 10, 9.3, 40, false, QuitOutcome::inconclusive()},
        {"drop 0.8 meets 8 % of 10 W", true, 10, 9.2, 40, false, QuitOutcome::measured(10 - 9.2, 20)},
        {"drop 0.4 below the 0.5 W floor", true, 5, 4.6, 40, false, QuitOutcome::inconclusive()},
        {"drop 0.5 meets the 0.5 W floor", true, 5, 4.5, 40, false, QuitOutcome::measured(0.5, 53)},
        {"after-quit power 1.99 W", true, 5, 1.99, 40, false, QuitOutcome::inconclusive()},
        {"after-quit power exactly 2 W", true, 5, 2, 40, false, QuitOutcome::measured(3, 720)},
        {"no remaining energy", true, 12, 8, std::nullopt, false, QuitOutcome::inconclusive()},
        {"zero remaining energy", true, 12, 8, 0, false, QuitOutcome::inconclusive()},
        {"non-finite remaining energy", true, 12, 8, nan, false, QuitOutcome::inconclusive()},
        {"0.9 minutes truncate to 0", true, 12, 6, 0.18, false, QuitOutcome::inconclusive()},
        {"exactly one minute", true, 12, 6, 0.2, false, QuitOutcome::measured(6, 1)},
        {"off battery", false, 12, 8, 40, false, QuitOutcome::inconclusive()},
        {"non-finite pre-quit power", true, nan, 8, 40, false, QuitOutcome::inconclusive()},
        {"absurd energy leaves the 64-bit range", true, 12, 8, 1e300, false, QuitOutcome::inconclusive()},
        {"running again wins over everything", false, 12, 1, std::nullopt, true, QuitOutcome::relaunched()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = QuitOutcome::evaluate(c.onBattery, c.pre, c.post, c.remainingWh, c.stillRunning);
        EXPECT_EQ(got.kind, c.expected.kind);
        EXPECT_EQ(got.minutesGained, c.expected.minutesGained);
        EXPECT_NEAR(got.deltaWatts, c.expected.deltaWatts, 1e-9);
    }
    EXPECT_EQ(QuitOutcome::measured(1, 1).text(), "measured");
    EXPECT_EQ(QuitOutcome::inconclusive().text(), "inconclusive");
    EXPECT_EQ(QuitOutcome::relaunched().text(), "relaunched");
}

TEST(QuitOutcome, ReceiptIdentifierIsUtcWholeSecondsWhateverTheZone) {
    // The TZ variable is saved and then restored or unset after the check, so the changed zone
    // cannot reach other tests.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    // 2024-03-10 is the day New York moves its clocks; the id must not care.
    const auto exit = Instant::fromMillis(1'710'058'530'750);
    // The 750 ms fraction is dropped and the instant is written in UTC with a Z, then a bar and
    // the bundle.
    EXPECT_EQ(QuitReceiptSample::makeID(exit, "com.example.App"), "2024-03-10T08:15:30Z|com.example.App");
    if (old) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(QuitReading, TakesSmoothedWattsThenRateAndFallsBackWithoutLiveState) {
    LiveBattery live;
    live.snapshot.isOnBattery = true;
    live.snapshot.dischargeRate = 7;
    live.snapshot.remainingWh = 33;
    live.smoothedWatts = 6;
    // The smoothed 6 W wins over the 7 W discharge rate, and with no energy passed in the
    // snapshot's 33 Wh is used.
    auto r = QuitReading::make(live, false, 10, std::nullopt);
    EXPECT_EQ(r.postReading, 6);
    EXPECT_TRUE(r.isOnBattery);
    EXPECT_EQ(r.remainingWh, 33);

    live.smoothedWatts.reset();
    r = QuitReading::make(live, true, 10, 40.0);
    EXPECT_EQ(r.postReading, 7);
    EXPECT_FALSE(r.isOnBattery) << "a disturbed watch is never on battery";
    EXPECT_EQ(r.remainingWh, 40) << "the writer's own energy comes first";

    // Without live state the reading and energy are empty and postWatts falls back to the 10
    // passed in.
    r = QuitReading::make(std::nullopt, false, 10, std::nullopt);
    EXPECT_FALSE(r.postReading);
    EXPECT_FALSE(r.isOnBattery);
    EXPECT_EQ(r.postWatts, 10);
    EXPECT_FALSE(r.remainingWh);
}

} // namespace
} // namespace vantorel

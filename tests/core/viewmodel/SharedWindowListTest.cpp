/*
 * Checks that the session builder, charge series and bucket rules give equal results whether they
 * read a WindowList of shared pointers or a plain vector of the same windows.
 */
#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "core/analysis/ChargeSeries.h"
#include "core/pipeline/BatterySessionBuilder.h"
#include "core/viewmodel/StatsBuckets.h"

namespace vantorel {
namespace {

using stats_test::utc;
using stats_test::window;

// The statistics refresh reads the store's shared windows without copying
// them; every rule must give the same answer as over copies, in any order.
TEST(SharedWindowList, RulesAgreeWithTheirCopyingForms) {
    const Instant t = utc("2025-03-01T08:00:00Z");
    std::vector<EnergyWindow> windows;
    for (int i = 0; i < 40; ++i) {
        // The first 20 windows run back to back from t; the next 20 start one hour later, at 5400
        // s, which opens a second session.
        auto w = window(t.addingSeconds(90.0 * i + (i >= 20 ? 3600 : 0)), 0.05);
        w.firstChargePercent = 90 - i * 0.2;
        w.lastChargePercent = w.firstChargePercent - 0.2;
        w.sessionStartedAt = i < 20 ? t : t.addingSeconds(90.0 * 20 + 3600);
        // The invalid window falls in the older session, so the usable count of the newer one
        // stays at 20.
        if (i == 7) w.isMeasurementValid = false;
        windows.push_back(w);
    }
    // Swapping the windows keeps the same set but breaks time order, so each rule must sort or
    // scan without relying on order.
    std::swap(windows[3], windows[30]); // not in time order
    std::vector<WindowList::Ref> refs;
    for (const auto& w : windows) refs.push_back(std::make_shared<const EnergyWindow>(w));
    const WindowList shared(refs);
    const Instant now = t.addingSeconds(6 * 3600);

    const auto sessions = BatterySessionBuilder::sessions(windows, now);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(BatterySessionBuilder::sessions(shared, now), sessions);
    EXPECT_EQ(ChargeSeries::make(shared), ChargeSeries::make(windows));
    EXPECT_EQ(StatsBuckets::buckets(shared, sessions, now), StatsBuckets::buckets(windows, sessions, now));
    EXPECT_EQ(StatsBuckets::usableWindows(shared, sessions, now).toVector(),
              StatsBuckets::usableWindows(windows, sessions, now));
    // Only the newest session's 20 windows are usable.
    EXPECT_EQ(StatsBuckets::usableWindows(shared, sessions, now).size(), 20u);
}

} // namespace
} // namespace vantorel

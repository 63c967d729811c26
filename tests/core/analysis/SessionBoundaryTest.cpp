/*
 * Checks SessionBoundary::boundary, which compares two consecutive observations of time, uptime,
 * energy, charge and battery state. It names the reason a session breaks between them, or gives
 * nothing. The table runs the reasons in priority order, with cases at and just beyond their
 * thresholds.
 */
#include <gtest/gtest.h>

#include "core/domain/SessionBoundary.h"

using namespace vantorel;
using Reason = SessionBoundary::Reason;

namespace {
const Instant t0 = Instant::fromMillis(1'714'566'000'000);

// By default the observation is on battery, with 40 Wh, 3500 mAh and a full capacity of 5000.
SessionBoundary::Observation obs(double at, double uptime, std::optional<double> wh = 40,
                                 std::optional<double> mah = 3500, std::optional<double> full = 5000,
                                 std::optional<bool> onBattery = true) {
    return {t0.addingSeconds(at), uptime, wh, mah, full, onBattery};
}
} // namespace

TEST(SessionBoundary, ReasonsInOrder) {
    struct Case {
        const char* name;
        SessionBoundary::Observation from, to;
        std::optional<Reason> expected;
    };
    // Uptime that falls means reboot, whatever else changed. Wall time running 360 s ahead of
    // uptime means sleep, but 300 s ahead does not. Steps of up to 120 s need more than 0.3 Wh
    // gained with the battery state unknown on one side. Longer steps need a charge gain above 2 %
    // of full, such as 150 of 5000. Beyond 7200 s comes staleGap.
    const Case cases[] = {
        {"uptime fell, even with a gain and hours between", obs(0, 5000, 30), obs(3 * 3600, 100, 50), Reason::reboot},
        {"10 min apart, uptime +4 min", obs(0, 1000), obs(600, 1240), Reason::sleep},
        {"exactly 5 min unexplained", obs(0, 1000), obs(600, 1300), std::nullopt},
        {"short step on battery both sides, +1 Wh", obs(0, 1000, 40), obs(60, 1060, 41), std::nullopt},
        {"short step, one side unknown, +1 Wh", obs(0, 1000, 40), obs(60, 1060, 41, 3500, 5000, std::nullopt),
         Reason::adapter},
        {"short step, unknown, exactly +0.3 Wh", obs(0, 1000, 40), obs(60, 1060, 40.3, 3500, 5000, std::nullopt),
         std::nullopt},
        {"exactly 120 s is a short step", obs(0, 1000, 40, 3000), obs(120, 1120, 40, 3500), std::nullopt},
        {"long step, +3 % of full", obs(0, 1000, 40, 3000), obs(600, 1600, 40, 3150), Reason::adapter},
        {"long step, exactly +2 %", obs(0, 1000, 40, 3000), obs(600, 1600, 40, 3100), std::nullopt},
        {"long step without full capacity", obs(0, 1000, 40, 3000), obs(600, 1600, 40, 4000, std::nullopt),
         std::nullopt},
        {"long step with full 0", obs(0, 1000, 40, 3000), obs(600, 1600, 40, 4000, 0), std::nullopt},
        {"3 h on battery, matching uptime", obs(0, 1000), obs(3 * 3600, 1000 + 3 * 3600), Reason::staleGap},
        {"2 h exactly", obs(0, 1000), obs(7200, 8200), std::nullopt},
        {"full absent, beyond 2 h", obs(0, 1000, 40, 3000), obs(7300, 8300, 40, 4000, std::nullopt),
         Reason::staleGap},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionBoundary::boundary(c.from, c.to), c.expected) << c.name;
}

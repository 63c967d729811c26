/*
 * Checks WakeRequest::requester, which takes a service name from a wake request's info text and
 * otherwise falls back to the process name. Also checks BatteryWear::clamped, which stops a health
 * reading from rising on what looks like the same battery.
 */
#include <gtest/gtest.h>

#include "core/analysis/BatteryWear.h"
#include "core/domain/WakeRequest.h"

using namespace vantorel;

TEST(WakeRequest, Requester) {
    struct Case {
        std::optional<std::string> info;
        const char* expect;
    };
    // Every case uses process backupd, so that name shows wherever info gives nothing usable: no
    // text, empty text, two dotted parts, a capitalised first part or an empty field after the
    // prefix. Usable names keep three dotted parts with empty parts skipped, the user-invisible
    // form stops at the first comma, and one identifier is replaced by another name.
    const Case cases[] = {
        {"com.apple.dasd:0x7f:com.apple.mediaanalysisd.photosanalysis", "com.apple.mediaanalysisd"},
        {"com.apple.dasd:abc", "com.apple.dasd:abc"},
        {"user-invisible-com.apple.spotlightknowledged.index,reason", "com.apple.searchd"},
        {"Maintenance wake", "backupd"},
        {"backupd.task.run.now", "backupd"},
        {"io.sync.agent.worker", "io.sync.agent"},
        {"", "backupd"},
        {std::nullopt, "backupd"},
        {"com.apple.dasd:1:org.example..sync.x", "org.example.sync"},
        {"com.apple.dasd::", "backupd"},
        {"net.example", "backupd"},
        {"prefix user-invisible-org.a.b.c,d,e", "org.a.b"},
        {"Org.example.app", "backupd"},
    };
    for (const auto& c : cases) {
        const WakeRequest r{.process = "backupd", .kind = "Maintenance", .info = c.info};
        EXPECT_EQ(r.requester(), c.expect) << c.info.value_or("(none)");
    }
    // Without any info the requester is the process itself.
    const WakeRequest powerd{.process = "powerd"};
    EXPECT_EQ(powerd.requester(), "powerd");
}

TEST(BatteryWear, Clamped) {
    const auto sample = [](double health, std::optional<std::int64_t> cycles) {
        return BatteryHealthSample{.id = "2025-04", .healthPercent = health, .cycleCount = cycles,
                                   .systemHealthPercent = 93};
    };
    struct Case {
        double health;
        std::optional<std::int64_t> cycles;
        std::optional<BatteryHealthSample> previous;
        double expect;
    };
    // A rise is held at the previous value unless both cycle counts are known and the new one is
    // lower; a missing count on either side also holds it. A fall or an equal reading passes, and
    // with no previous sample the new value stands.
    const Case cases[] = {
        {91, 310, sample(89, 300), 89},           // rise on the same battery is held
        {91, 12, sample(89, 300), 91},            // fewer cycles: a new battery
        {91, std::nullopt, sample(89, 300), 89},
        {91, 310, sample(89, std::nullopt), 89},
        {88, 310, sample(89, 300), 88},           // falling is kept
        {89, 310, sample(89, 300), 89},
        {91, 310, std::nullopt, 91},
    };
    // Only the health may change; the id, cycle count and system health pass through.
    for (const auto& c : cases) {
        const auto out = BatteryWear::clamped(sample(c.health, c.cycles), c.previous);
        EXPECT_EQ(out.healthPercent, c.expect);
        EXPECT_EQ(out.cycleCount, c.cycles);
        EXPECT_EQ(out.systemHealthPercent, 93);
        EXPECT_EQ(out.id, "2025-04");
    }
}

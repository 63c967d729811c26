/*
 * Tests which announcement AnnouncementService::current picks from preferences and savings totals.
 * A recovered-history notice comes first whenever the recovery key holds any value. Next comes an
 * in-memory-store notice, when the optional store callback reports a reason. Last comes a review
 * prompt, once total quits and minutes reach their thresholds and the review flag is not true.
 * Every dismiss raises a revision heard by observeRevision listeners. Recovery and review
 * dismissals persist through preferences into a new service, whereas an in-memory dismissal lasts
 * only for that service object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/settings/AnnouncementService.h"

using namespace vantorel;

namespace {

using Announcement = AnnouncementService::Announcement;
using Review = AnnouncementService::Review;
using Recovered = AnnouncementService::HistoryRecovered;

// Fills only the all-time totals and leaves the week figures at their defaults.
SavingsSummary totals(std::int64_t count, double minutes) {
    SavingsSummary s;
    s.totalCount = count;
    s.totalMinutes = minutes;
    return s;
}

} // namespace

TEST(AnnouncementService, WhatIsDueFollowsTheStoreAndTheTotals) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        bool recovered;
        std::optional<bool> seenReview;
        SavingsSummary savings;
        std::optional<Announcement> expected;
    };
    SavingsSummary weekOnly;
    weekOnly.weekCount = 40;
    weekOnly.weekMinutes = 500;
    // Thresholds shown by these cases: at least 10 quits and at least 60 finite minutes. So 10 and
    // 60 give Review{60, 10}, with minutes first, while 9 quits, 59.9 minutes, NaN or infinity
    // give nothing.
    const std::vector<Case> cases = {
        {"recovered wins over a due review", true, std::nullopt, totals(12, 90), Recovered{}},
        {"exactly 10 quits and 60 minutes", false, std::nullopt, totals(10, 60), Review{60, 10}},
        {"9 quits", false, std::nullopt, totals(9, 600), std::nullopt},
        {"59.9 minutes", false, std::nullopt, totals(100, 59.9), std::nullopt},
        {"not a number", false, std::nullopt, totals(100, nan), std::nullopt},
        {"infinite", false, std::nullopt, totals(100, inf), std::nullopt},
        {"the week's figures are not used", false, std::nullopt, weekOnly, std::nullopt},
        {"review seen", false, true, totals(100, 600), std::nullopt},
        {"review flag false", false, false, totals(10, 60), Review{60, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferences prefs;
        if (c.recovered) prefs.setInstant("vantorel.db.recoveredAt", Instant::fromMillis(1'740'787'200'000));
        if (c.seenReview) prefs.setBool("vantorel.seen.review", *c.seenReview);
        AnnouncementService service(prefs);
        EXPECT_EQ(service.current(c.savings), c.expected);
        // The same inputs must give the same answer twice, so current records nothing about being
        // shown.
        EXPECT_EQ(service.current(c.savings), c.expected) << "asking writes nothing";
    }
}

TEST(AnnouncementService, AnyStoredValueCountsAsRecoveredAndAWrongTypedReviewFlagAsUnseen) {
    MemoryPreferences prefs;
    // A string under the recovery key still counts as recovered. The string "true" under the
    // review key is not a Boolean, so the review counts as unseen.
    prefs.setString("vantorel.db.recoveredAt", "yesterday");
    prefs.setString("vantorel.seen.review", "true");
    AnnouncementService service(prefs);
    EXPECT_EQ(service.current(totals(12, 90)), Announcement{Recovered{}});
    service.dismiss(Recovered{});
    EXPECT_EQ(service.current(totals(12, 90)), Announcement(Review{90, 12}));
}

TEST(AnnouncementService, DismissalsLastAcrossARestartAndAlwaysNotify) {
    MemoryPreferences prefs;
    prefs.setInstant("vantorel.db.recoveredAt", Instant::fromMillis(1'740'787'200'000));
    const auto savings = totals(12, 90);
    {
        AnnouncementService service(prefs);
        std::vector<std::uint64_t> heard;
        auto sub = service.observeRevision([&](const std::uint64_t& r) { heard.push_back(r); });

        ASSERT_EQ(service.current(savings), Announcement{Recovered{}});
        service.dismiss(Recovered{});
        EXPECT_EQ(service.current(savings), Announcement(Review{90, 12}));
        service.dismiss(Review{90, 12});
        EXPECT_EQ(service.current(totals(1000, 1e6)), std::nullopt);

        // Already dismissed: still heard, so a view asks again.
        service.dismiss(Recovered{});
        service.dismiss(Review{90, 12});
        // Every dismiss raises the revision by one and notifies, including repeats of ones already
        // dismissed, so four calls give 1 to 4.
        EXPECT_EQ(heard, (std::vector<std::uint64_t>{1, 2, 3, 4}));
        EXPECT_EQ(service.revision(), 4u);
    }
    AnnouncementService restarted(prefs);
    // The revision counter belongs to the object and starts at 0, while the dismissals come back
    // from prefs.
    EXPECT_EQ(restarted.revision(), 0u);
    EXPECT_EQ(restarted.current(savings), std::nullopt);

    // The store recovers again: the notice returns, the review does not.
    prefs.setInstant("vantorel.db.recoveredAt", Instant::fromMillis(1'750'000'000'000));
    EXPECT_EQ(restarted.current(savings), Announcement{Recovered{}});
}

// The in-memory notice follows the store: it comes after a damaged-history
// notice, goes once the file opens, and a dismissal lasts for this run only.
TEST(AnnouncementService, TheInMemoryNoticeFollowsTheStoreForThisRun) {
    MemoryPreferences prefs;
    prefs.setInstant("vantorel.db.recoveredAt", Instant::fromMillis(1'740'787'200'000));
    std::optional<StoreUnavailable> store = StoreUnavailable::diskFull;
    const auto savings = totals(12, 90);
    const Announcement inMemory = AnnouncementService::KeptInMemory{StoreUnavailable::diskFull};
    {
        // The callback is consulted on each current call, so changing store between calls changes
        // the answer.
        AnnouncementService service(prefs, [&] { return store; });
        EXPECT_EQ(service.current(savings), Announcement{Recovered{}});
        service.dismiss(Recovered{});
        EXPECT_EQ(service.current(savings), inMemory);
        store = StoreUnavailable::inUse;
        // The notice carries the current reason, so a new reason gives a different notice value.
        EXPECT_EQ(service.current(savings), Announcement(AnnouncementService::KeptInMemory{StoreUnavailable::inUse}));
        store = StoreUnavailable::diskFull;
        // store is set back to diskFull first, so the notice dismissed here equals what current
        // returns at this point.
        service.dismiss(inMemory);
        EXPECT_EQ(service.current(savings), Announcement(Review{90, 12}));
    }
    AnnouncementService nextRun(prefs, [&] { return store; });
    // The same preferences in a new service show the in-memory notice again, because that
    // dismissal was not stored; the recovery dismissal was.
    EXPECT_EQ(nextRun.current(savings), inMemory);
    store.reset(); // the file opened after all
    // Once the callback reports no reason, the notice disappears and the review is due.
    EXPECT_EQ(nextRun.current(savings), Announcement(Review{90, 12}));
}

/*
 * Checks how PopoverFactService picks one fact per popover opening and holds it across reopenings.
 * The Fixture wires the service to in-memory preferences and a manual clock. Its open() replays an
 * opening as popoverDidOpen, then fact, then noteShown on whatever was chosen. The tests pin when
 * a held fact is kept, when the choice rotates, and how last-shown instants stored in preferences
 * steer the next choice.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/analysis/PopoverFactService.h"

using namespace vantorel;
using Kind = PopoverFact::Kind;

namespace {

// An empty text becomes the kind's raw value, so two facts made from the same kind compare equal.
PopoverFact make(Kind kind, std::string text = {}) {
    PopoverFact f;
    f.kind = kind;
    f.text = text.empty() ? std::string(PopoverFact::rawValue(kind)) : std::move(text);
    return f;
}

struct Fixture {
    MemoryPreferences prefs;
    ManualClock clock;
    PopoverFactService service{prefs, clock};
    Instant t0 = clock.now();
    Instant epoch = Instant::fromMillis(1'740'700'000'000);

    Instant at(double seconds) const { return Instant::fromMillis(t0.millis() + static_cast<std::int64_t>(seconds * 1000)); }
    // One popover opening that shows whatever fact is chosen.
    std::optional<PopoverFact> open(double seconds, const std::vector<PopoverFact>& available) {
        service.popoverDidOpen(at(seconds));
        auto f = service.fact(epoch, available);
        if (f) service.noteShown(*f);
        return f;
    }
};

// The service ranks by kind order, not by this list, and in that order capacity comes before
// lastRun, which comes before periodTotal.
const std::vector<PopoverFact> kThree = {make(Kind::periodTotal), make(Kind::lastRun), make(Kind::capacity)};

} // namespace

TEST(PopoverFactService, NoEpochOrNoCandidatesGiveNothingAndTheHeldFactComesBack) {
    Fixture f;
    EXPECT_EQ(f.service.fact(std::nullopt, kThree), std::nullopt);
    ASSERT_EQ(f.open(0, kThree), make(Kind::capacity)) << "never shown: earliest in the kind order";
    EXPECT_EQ(f.service.fact(f.epoch, {}), std::nullopt);
    EXPECT_EQ(f.service.fact(std::nullopt, kThree), std::nullopt);
    // The held fact comes back exactly as it was chosen, even though the candidate of that kind
    // now carries other text.
    EXPECT_EQ(f.service.fact(f.epoch, {make(Kind::lastRun), make(Kind::capacity, "fresh text")}),
              make(Kind::capacity))
        << "held as it was chosen, text not refreshed";
}

TEST(PopoverFactService, AReopeningRotatesFromNineHundredSecondsAfterTheFirstShowing) {
    struct Case {
        double reopenAfter;
        Kind expected;
    };
    for (const auto& c : std::vector<Case>{{60, Kind::capacity}, {899, Kind::capacity}, {900, Kind::lastRun},
                                           {4000, Kind::lastRun}}) {
        SCOPED_TRACE(c.reopenAfter);
        Fixture f;
        ASSERT_EQ(f.open(0, kThree), make(Kind::capacity));
        // Before 900 s the held capacity fact returns. From 900 s on, the next never-shown kind,
        // lastRun, is chosen.
        EXPECT_EQ(f.open(c.reopenAfter, kThree), make(c.expected));
    }
}

TEST(PopoverFactService, ShowingsAreRecordedOnceAndGuideTheNextChoice) {
    Fixture f;
    f.open(0, kThree);
    f.open(300, kThree); // same kind again: its first showing stays recorded
    EXPECT_EQ(f.prefs.getInstant(PopoverFactService::lastShownKey(Kind::capacity)), f.at(0));
    EXPECT_EQ(f.prefs.getInstant("vantorel.fact.lastShown.capacity"), f.at(0));

    // Each rotation takes the earliest kind in kind order that has never been shown.
    ASSERT_EQ(f.open(900, kThree), make(Kind::lastRun));
    ASSERT_EQ(f.open(1800, kThree), make(Kind::periodTotal));
    EXPECT_EQ(f.open(2700, kThree), make(Kind::capacity)) << "all shown: the least recently shown";

    // A restart keeps the last-shown instants but not the hold.
    PopoverFactService restarted(f.prefs, f.clock);
    // The stored instants are now capacity at 2'700, periodTotal at 1'800 and lastRun at 900, so a
    // new service with no hold picks lastRun as the least recently shown.
    EXPECT_EQ(restarted.fact(f.epoch, kThree), make(Kind::lastRun));
}

TEST(PopoverFactService, ANewBatterySessionChoosesAfreshWithinNineHundredSeconds) {
    Fixture f;
    ASSERT_EQ(f.open(0, kThree), make(Kind::capacity));
    // Moving the epoch to 100 s lets the reopening at 120 s rotate, even though it is well inside
    // 900 s.
    f.epoch = f.at(100);
    EXPECT_EQ(f.open(120, kThree), make(Kind::lastRun));
}

TEST(PopoverFactService, AVanishedKindReleasesTheHold) {
    Fixture f;
    ASSERT_EQ(f.open(0, kThree), make(Kind::capacity));
    // Capacity is no longer offered, so the hold lapses. The earliest never-shown kind left,
    // lastRun, is chosen and is held from 10 s.
    EXPECT_EQ(f.open(10, {make(Kind::periodTotal), make(Kind::lastRun)}), make(Kind::lastRun));
    EXPECT_EQ(f.open(20, kThree), make(Kind::lastRun)) << "the new hold stands";
}

TEST(PopoverFactService, OfTwoCandidatesOfOneKindTheLaterIsNeverChosen) {
    Fixture f;
    const std::vector<PopoverFact> twins = {make(Kind::periodTop, "first"), make(Kind::periodTop, "second")};
    EXPECT_EQ(f.open(0, twins), make(Kind::periodTop, "first"));
    // Only one kind is ever offered, so even after 900 s the first of the twins is chosen again.
    EXPECT_EQ(f.open(1000, twins), make(Kind::periodTop, "first"));
}

TEST(PopoverFactService, AShowingBeforeAnyOpeningTakesTheClockAndAWrongTypedInstantCountsAsNeverShown) {
    Fixture f;
    // A string stored under the capacity key counts as never shown, so capacity wins over lastRun,
    // which was shown at −50 s. With no opening seen, noteShown stamps the clock's time, 42 s.
    f.prefs.setString(PopoverFactService::lastShownKey(Kind::capacity), "long ago");
    f.prefs.setInstant(PopoverFactService::lastShownKey(Kind::lastRun), f.at(-50));
    EXPECT_EQ(f.service.fact(f.epoch, {make(Kind::lastRun), make(Kind::capacity)}), make(Kind::capacity));
    f.clock.advance(std::chrono::seconds(42));
    f.service.noteShown(make(Kind::capacity));
    EXPECT_EQ(f.prefs.getInstant(PopoverFactService::lastShownKey(Kind::capacity)), f.at(42));
}

/*
 * Tests how PipelineService builds and saves session summaries. It covers the static helpers
 * windowsForSummaries and osVersion, then the rebuilds the pipeline runs on its first tick, when a
 * pending session's first window opens, and when mains is confirmed. These run against the fake
 * MemoryStore, whose recorded queries and writes the tests inspect. stored makes one completed 90
 * s window of 0.25 Wh with a given start and session stamp, and putCompleted inserts a run of
 * consecutive ones; the last test repeats a ten-minute discharge on the real SQLite store.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>

#include "PipelineFakes.h"
#include "core/pipeline/AppDatabasePipelineStore.h"

using namespace vantorel;
using fakes::Machine;

namespace {
// On the 90 s grid; the machine's clock starts 3 s later.
const Instant T = *Instant::parseIdentifier("2024-05-01T12:00:00Z");

EnergyWindow stored(Instant start, Instant stamp, double first = 70, double last = 69.9) {
    EnergyWindow w;
    w.timestamp = start;
    w.id = start.identifier();
    w.durationSeconds = 90;
    w.totalEnergyWh = 0.25;
    w.firstChargePercent = first;
    w.lastChargePercent = last;
    w.sessionStartedAt = stamp;
    w.uptimeSeconds = 20'000;
    w.isCompleted = true;
    return w;
}

void putCompleted(fakes::MemoryStore& store, Instant from, int count, Instant stamp) {
    for (int i = 0; i < count; ++i) {
        const auto w = stored(from.addingSeconds(90.0 * i), stamp);
        store.windows[w.id] = {w, true};
    }
}

std::set<std::string> ids(const std::vector<SessionSummary>& summaries) {
    std::set<std::string> out;
    for (const auto& s : summaries) out.insert(s.id);
    return out;
}
} // namespace

TEST(SessionSummaries, WindowsForSummariesTakeTheOpenWindowOnlyWithBothChargeReadings) {
    const std::vector<EnergyWindow> completed = {stored(T, T), stored(T.addingSeconds(90), T)};
    struct Case {
        const char* what;
        std::optional<EnergyWindow> current;
        bool included;
    };
    const Case cases[] = {
        {"no open window", std::nullopt, false},
        {"first charge 0", stored(T.addingSeconds(180), T, 0, 69.9), false},
        {"last charge 0", stored(T.addingSeconds(180), T, 70, 0), false},
        {"both charges", stored(T.addingSeconds(180), T, 70, 69.9), true},
    };
    for (const auto& c : cases) {
        // The open window is added only when both its first and last charge percents are nonzero,
        // and then it goes in front; the completed windows keep their order after it.
        const auto out = PipelineService::windowsForSummaries(completed, c.current);
        ASSERT_EQ(out.size(), completed.size() + (c.included ? 1 : 0)) << c.what;
        if (c.included) {
            EXPECT_EQ(out.front(), *c.current) << c.what; // in front of the completed ones
        }
        EXPECT_EQ(out.back(), completed.back()) << c.what;
    }
}

TEST(SessionSummaries, OSVersionIsMajorDotMinor) {
    struct Case {
        const char* what;
        // The inputs are the first release file's text, a fallback file's text that counts only
        // when the first is absent, and the kernel release; the expected version keeps at most
        // major.minor.
        std::optional<std::string> etc, lib, kernel;
        std::optional<std::string> version;
    };
    const std::string ubuntu = "PRETTY_NAME=\"Ubuntu 24.04.1 LTS\"\nNAME=\"Ubuntu\"\nVERSION_ID=\"24.04.1\"\n"
                               "VERSION=\"24.04.1 LTS (Noble Numbat)\"\nID=ubuntu\n";
    const Case cases[] = {
        {"patch number left out", ubuntu, std::nullopt, "6.8.0-45-generic", "24.04"},
        {"a major number alone", "ID=debian\nVERSION_ID=\"12\"\n", std::nullopt, "6.1.0", "12"},
        {"unquoted, carriage returns", "ID=x\r\nVERSION_ID=14.5.1\r\n", std::nullopt, std::nullopt, "14.5"},
        {"single quotes, indented", "  VERSION_ID='39'\n", std::nullopt, std::nullopt, "39"},
        {"the last assignment wins", "VERSION_ID=1.0\nVERSION_ID=2.1\n", std::nullopt, std::nullopt, "2.1"},
        {"other keys ending alike", "OS_VERSION_ID=9.9\nVERSION_ID=3.2\n", std::nullopt, std::nullopt, "3.2"},
        {"fallback file when the first is missing", std::nullopt, "VERSION_ID=\"40\"\n", "6.8.0", "40"},
        {"fallback file ignored when the first exists", "ID=arch\n", "VERSION_ID=\"40\"\n", "6.10.2-arch1-1",
         "6.10"},
        {"rolling release: the kernel", "ID=arch\nVERSION_ID=rolling\n", std::nullopt, "6.10.2-arch1-1", "6.10"},
        {"empty version: the kernel", "VERSION_ID=\"\"\n", std::nullopt, "5.15.0", "5.15"},
        {"nothing readable", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"kernel without a number", std::nullopt, std::nullopt, "custom", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PipelineService::osVersion(c.etc, c.lib, c.kernel), c.version) << c.what;

    // This machine's: read once, a number.
    const auto& version = PipelineService::osVersion();
    ASSERT_TRUE(version);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(version->front()))) << *version;
    // The no-argument overload returns a reference to a value read once, so two calls yield the
    // same address.
    EXPECT_EQ(&PipelineService::osVersion(), &version);
}

TEST(SessionSummaries, FirstTickRebuildsTheLastTwoDaysWithTheOpenWindow) {
    for (const bool openHasCharge : {true, false}) {
        Machine m;
        m.battery.next = fakes::discharging(10);
        // stampB is 900 s before T, and its ten 90 s windows run from there up to T, where the
        // open window begins.
        const Instant stampB = T.addingSeconds(-900);
        // These are stamped 50 h before T, older than the two-day (172,800 s) start of the rebuild
        // query, so these six never reach a summary.
        putCompleted(m.memoryStore, T.addingSeconds(-50 * 3600), 6, T.addingSeconds(-50 * 3600)); // too old
        putCompleted(m.memoryStore, stampB, 10, stampB);
        auto open = stored(T, stampB, openHasCharge ? 70 : 0, 69.9);
        // The open window's 3 s matches the machine clock starting 3 s after T.
        open.durationSeconds = 3;
        open.isCompleted = false;
        m.memoryStore.windows[open.id] = {open, false};

        auto p = m.makePipeline();
        p->start();
        // start() alone runs the first rebuild, before any m.run.
        EXPECT_EQ(p->sessionSummaryRebuilds(), 1u);
        ASSERT_EQ(m.memoryStore.completedSince.size(), 1u);
        EXPECT_EQ(m.memoryStore.completedSince[0], m.clock.now().addingSeconds(-172'800));
        EXPECT_TRUE(m.memoryStore.lastCompletedBefore.empty()); // no pending session: no anchor

        ASSERT_EQ(m.memoryStore.sessionWrites.size(), 1u) << openHasCharge;
        const SessionSummary& s = m.memoryStore.sessionWrites[0];
        EXPECT_EQ(s.id, stampB.identifier());
        // With both charges the open window counts, extending the end to T + 3 s and the measured
        // time to 900 + 3 = 903 s; without them, the session ends with the last completed window
        // at T after 900 s.
        EXPECT_EQ(s.endedAt, openHasCharge ? T.addingSeconds(3) : T) << openHasCharge;
        EXPECT_EQ(s.measuredSeconds, openHasCharge ? 903 : 900) << openHasCharge;
        EXPECT_EQ(s.endChargePercent, 69.9);
        EXPECT_EQ(s.osVersion, PipelineService::osVersion());
    }
}

TEST(SessionSummaries, PendingSessionIsRebuiltFromJustBeforeItWithTheAnchor) {
    Machine m;
    m.clock.setWall(*Instant::parseIdentifier("2024-05-01T10:00:05Z"));
    m.battery.next = fakes::discharging(10);
    const Instant ten = *Instant::parseIdentifier("2024-05-01T10:00:00Z");
    // The previous session ended at 09:58:30, before a reboot (its uptime is higher).
    for (double start : {-270.0, -180.0}) {
        // Starts of −270 s and −180 s give windows at 09:55:30 and 09:57:00, and the later one
        // ends at 09:58:30.
        auto w = stored(ten.addingSeconds(start), ten.addingSeconds(-3600), 60, 59.9);
        w.uptimeSeconds = 50'000;
        m.memoryStore.windows[w.id] = {w, true};
    }

    auto p = m.makePipeline();
    p->start();
    // The first accounted sample opens the window of 10:00:00 in a new session.
    for (int i = 0; i < 8 && !p->currentWindow(); ++i) m.run(10);
    ASSERT_TRUE(p->currentWindow());
    // The clock starts at 10:00:05, inside the slot of 10:00:00, so the first window is stamped
    // there and opens a new session.
    ASSERT_EQ(p->currentWindow()->timestamp, ten);
    ASSERT_EQ(p->currentWindow()->sessionStartedAt, ten);
    ASSERT_EQ(p->sessionSummaryRebuilds(), 2u);
    // The second rebuild starts at the pending session's end, 09:58:30, and asks for the last
    // completed window before 10:00:00 to use as its anchor.
    EXPECT_EQ(m.memoryStore.completedSince.back(), *Instant::parseIdentifier("2024-05-01T09:58:30Z"));
    ASSERT_FALSE(m.memoryStore.lastCompletedBefore.empty());
    EXPECT_EQ(m.memoryStore.lastCompletedBefore.back(), ten);

    // The new session is summarised from the open window alone, and the
    // anchor (the window of 09:57:00) tells how it began.
    const SessionSummary& s = m.memoryStore.sessionWrites.back();
    EXPECT_EQ(s.id, "2024-05-01T10:00:00Z");
    EXPECT_EQ(s.startReason, SessionBoundary::Reason::reboot);
    EXPECT_EQ(s.sleepSecondsBefore, 0); // up 20,000 s since the reboot, far longer than the 90 s gap
    EXPECT_EQ(s.startChargePercent, 80);
}

TEST(SessionSummaries, NothingToSummariseWritesNothing) {
    Machine m;
    m.battery.next = fakes::discharging(10);
    auto p = m.makePipeline();
    p->start();
    // The rebuild still runs and queries once; with no windows stored there is nothing to write.
    EXPECT_EQ(p->sessionSummaryRebuilds(), 1u);
    EXPECT_EQ(m.memoryStore.completedSince.size(), 1u);
    EXPECT_TRUE(m.memoryStore.sessionWrites.empty());
}

TEST(SessionSummaries, OneIdentifierIsWrittenOnce) {
    Machine m;
    m.battery.next = fakes::discharging(10);
    // A stamp that comes back after another one: two sessions with one id.
    const Instant s = T.addingSeconds(-3600), t = T.addingSeconds(-3000);
    putCompleted(m.memoryStore, s, 4, s);
    putCompleted(m.memoryStore, t, 4, t);
    // These windows carry stamp s again after t's windows, so two separate runs share s's id, and
    // its one summary sums all eight windows: 8 × 0.25 Wh.
    putCompleted(m.memoryStore, T.addingSeconds(-2400), 4, s);
    auto p = m.makePipeline();
    p->start();
    const auto& writes = m.memoryStore.sessionWrites;
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(ids(writes), (std::set<std::string>{s.identifier(), t.identifier()}));
    EXPECT_DOUBLE_EQ(m.memoryStore.sessions.at(s.identifier()).energyWh, 8 * 0.25); // both parts
}

TEST(SessionSummaries, AFailedSaveDoesNotStopTheNextOne) {
    Machine m;
    m.battery.next = fakes::discharging(10);
    const Instant older = T.addingSeconds(-7200), newer = T.addingSeconds(-1800);
    putCompleted(m.memoryStore, older, 6, older);
    putCompleted(m.memoryStore, newer, 6, newer);
    m.memoryStore.failSessionSaves = 1; // the newest, saved first
    auto p = m.makePipeline();
    p->start();
    ASSERT_EQ(m.memoryStore.sessionWrites.size(), 1u);
    // Only older is recorded, which shows that the loop carried on past the failed save of newer.
    EXPECT_EQ(m.memoryStore.sessionWrites[0].id, older.identifier());
}

TEST(SessionSummaries, ConfirmedMainsStoresTheOpenWindowAndRebuildsTwoDays) {
    Machine m;
    m.battery.next = fakes::discharging(10);
    auto p = m.makePipeline();
    p->start();
    m.run(300);
    ASSERT_TRUE(p->currentWindow());
    const EnergyWindow open = *p->currentWindow();
    // The count is kept so that the mains confirmation can be shown to add exactly one rebuild.
    const std::size_t rebuilds = p->sessionSummaryRebuilds();

    m.battery.next = fakes::onMains();
    // The source event alone does not switch the gate; the 1.5 s run lets the confirmation happen,
    // after which the gate reports AC and a two-day rebuild runs.
    p->notePowerSourceEvent();
    m.run(1.5); // the confirmation
    ASSERT_EQ(p->powerGate().source, PowerSource::ac);
    EXPECT_EQ(p->sessionSummaryRebuilds(), rebuilds + 1);
    EXPECT_EQ(m.memoryStore.completedSince.back(), m.clock.now().addingSeconds(-172'800));
    const SessionSummary& s = m.memoryStore.sessionWrites.back();
    EXPECT_EQ(s.id, open.sessionStartedAt->identifier());
    // An endedAt at or after the open window's end shows that the window was stored before the
    // rebuild read the store.
    EXPECT_GE(s.endedAt, open.timestamp.addingSeconds(open.durationSeconds)); // the stored open window counts
}

TEST(SessionSummaries, TenMinutesOnBatteryOnTheRealStore) {
    char tmpl[] = "/tmp/vantorel-summaries-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    {
        Machine m;
        MemoryPreferences storePrefs;
        auto database =
            AppDatabase::makeShared(dir / "vantorel.sqlite", storePrefs, m.clock, AppDatabase::OpenOptions{});
        struct : HousekeepingServiceProtocol {
            void cleanup(Instant) override {}
        } housekeeping;
        AppDatabasePipelineStore store(database, housekeeping);
        m.store = &store;
        double wh = 50;
        m.battery.script = [&](Instant) {
            // Each call removes 10 W over 10 s, about 0.0278 Wh.
            wh -= 10 * 10 / 3600.0;
            return fakes::discharging(10, wh, wh * 2);
        };
        auto p = m.makePipeline();
        p->start();
        m.run(600);

        const auto summaries = database->allSessionSummaries();
        // Ten minutes with no plug change or reboot make a single session.
        ASSERT_EQ(summaries.size(), 1u);
        const SessionSummary& s = summaries[0];
        const auto completed = database->completedWindows(Instant::fromMillis(0)).toVector();
        ASSERT_FALSE(completed.empty());
        EXPECT_EQ(s.id, s.startedAt.identifier());
        EXPECT_EQ(s.startedAt, completed.front().sessionStartedAt);
        EXPECT_GE(s.endedAt, completed.back().timestamp.addingSeconds(90));
        EXPECT_GT(s.energyWh, 0);
        EXPECT_GT(s.measuredSeconds, 0);
        EXPECT_GT(s.startChargePercent, s.endChargePercent);
        EXPECT_EQ(s.osVersion, PipelineService::osVersion());
        // The real aggregation ranks the three busy processes as applications.
        EXPECT_EQ(s.topApps.size(), 3u);
        EXPECT_TRUE(s.topAppName);
        EXPECT_GE(s.baselineShare, 0);
        EXPECT_LT(s.baselineShare, 1);
        ASSERT_EQ(s.powerProfile.size(), 12u);
        EXPECT_GT(s.powerProfile.front(), 0);
    }
    std::filesystem::remove_all(dir);
}

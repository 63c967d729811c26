/*
 * Times the journal's analyses on one synthetic history of 5,000 sessions and 20,000 sleep
 * episodes: period totals, the gaps between sessions, a night for each gap, and all of these
 * together with the night trigger as one refresh. The history is built once in a function-local
 * static and shared read-only by every benchmark, so building it is never timed.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/analysis/NightRule.h"
#include "core/analysis/NightTrigger.h"
#include "core/analysis/PeriodTotals.h"
#include "core/analysis/SessionGap.h"

using namespace vantorel;

namespace {

// 5,000 sessions of an hour, newest first, each after a night-like gap of 7 h
// holding one sleep and three dark wakes: 20,000 episodes.
struct History {
    std::vector<SessionSummary> sessions;
    std::vector<SleepEpisode> episodes;

    History() {
        const Instant origin = Instant::fromSeconds(1'600'000'000);
        double charge = 90;
        for (int i = 0; i < 5'000; ++i) {
            // Sessions start eight hours apart and last one hour, leaving a seven-hour gap after
            // each.
            const Instant start = origin.addingSeconds(i * 8.0 * 3'600);
            SessionSummary s;
            s.id = start.identifier();
            s.startedAt = start;
            s.endedAt = start.addingSeconds(3'600);
            s.energyWh = 8;
            s.startChargePercent = charge;
            s.endChargePercent = charge - 10;
            s.measuredSeconds = 3'600;
            s.baselineShare = 0.3;
            s.startReason = SessionBoundary::Reason::sleep;
            s.sleepSecondsBefore = 6 * 3'600;
            for (int a = 0; a < 5; ++a) {
                SessionApp app;
                app.name = "app" + std::to_string((i + a) % 40);
                app.share = 0.1;
                s.topApps.push_back(app);
            }
            sessions.push_back(s);
            // Each session drains 10 points and the next one starts one point lower. Charge runs
            // 90, 79, 68, 57, 46, 35, 24 and then returns to 90, because 24 - 12 falls below 20.
            charge = charge - 12 < 20 ? 90 : charge - 11;

            const Instant gapStart = s.endedAt;
            auto add = [&](SleepEpisode::Kind kind, double offset, double seconds, const char* requester) {
                SleepEpisode e;
                e.id = gapStart.addingSeconds(offset).identifier();
                e.date = gapStart.addingSeconds(offset);
                e.kind = kind;
                e.seconds = seconds;
                e.reason = SleepEpisode::WakeReason::maintenance;
                if (requester) e.requester = requester;
                episodes.push_back(e);
            };
            // The sleep begins 10 minutes into the gap and lasts six hours, so the dark wakes at
            // one, two and three hours all fall inside it; the middle wake has no requester.
            add(SleepEpisode::Kind::sleep, 600, 6 * 3'600, nullptr);
            add(SleepEpisode::Kind::darkWake, 3'600, 60, "com.apple.searchd");
            add(SleepEpisode::Kind::darkWake, 7'200, 30, nullptr);
            add(SleepEpisode::Kind::darkWake, 10'800, 45, "com.apple.searchd");
        }
        // Episodes stay oldest first, while the sessions are flipped to newest first.
        std::reverse(sessions.begin(), sessions.end());
    }
};

const History& history() {
    // Built on the first call only; initialisation of a local static is thread-safe.
    static const History h;
    return h;
}

void BM_PeriodTotals(benchmark::State& state) {
    const auto& h = history();
    for (auto _ : state) benchmark::DoNotOptimize(PeriodTotals::make(h.sessions, 30));
}

void BM_Gaps(benchmark::State& state) {
    const auto& h = history();
    for (auto _ : state) benchmark::DoNotOptimize(SessionGap::between(h.sessions));
}

void BM_NightsOfEveryGap(benchmark::State& state) {
    const auto& h = history();
    // Gaps are computed once outside the loop. The Episodes value is rebuilt in each iteration, so
    // its construction is timed along with the rule.
    const auto gaps = SessionGap::between(h.sessions);
    for (auto _ : state) {
        NightSummary::Episodes sorted(h.episodes);
        int nights = 0;
        // has_value adds one for each gap the rule calls a night.
        for (const auto& gap : gaps) nights += NightRule::night(gap, sorted).has_value();
        benchmark::DoNotOptimize(nights);
    }
}

// What one refresh of the journal does: totals, gaps, a night per gap, the trigger.
void BM_TotalsGapsAndNights(benchmark::State& state) {
    const auto& h = history();
    // After the reverse, front() is the newest session. So now sits in the last gap, 6 h 50 min
    // after the previous session ended and after that gap's sleep has finished.
    const Instant now = h.sessions.front().startedAt.addingSeconds(-600);
    for (auto _ : state) {
        auto totals = PeriodTotals::make(h.sessions, 30);
        auto gaps = SessionGap::between(h.sessions);
        NightSummary::Episodes sorted(h.episodes);
        int nights = 0;
        for (const auto& gap : gaps) nights += NightRule::night(gap, sorted).has_value();
        auto picked = NightTrigger::pick(gaps, h.episodes, now);
        benchmark::DoNotOptimize(totals);
        benchmark::DoNotOptimize(nights);
        benchmark::DoNotOptimize(picked);
    }
}

} // namespace

BENCHMARK(BM_PeriodTotals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NightsOfEveryGap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalsGapsAndNights)->Unit(benchmark::kMillisecond);

/*
 * Times building the strings of one popover refresh with the clock, power and share formatters and
 * the Strings helpers, under a locale pinned for the whole benchmark. popoverRefresh returns 32
 * texts per call; one benchmark runs it in English and German, the other runs each call on a fresh
 * thread so that first-use cost lands in every iteration.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "core/design/ClockFormatter.h"
#include "core/design/PowerFormatter.h"
#include "core/design/ShareFormatter.h"
#include "core/support/LocaleContext.h"
#include "core/text/Strings.h"

using namespace vantorel;

namespace {

// The texts of one popover refresh on battery: header, tail, verdict, five
// application rows with their shares and give-back times, the power section,
// facts and the recommendation card.
std::vector<std::string> popoverRefresh(const LocaleContext& c, Instant now, int n) {
    std::vector<std::string> t;
    // 32 texts are pushed, so reserving 40 avoids any reallocation.
    t.reserve(40);
    // Minutes cycle through 187 to 193 with n, so consecutive calls do not format identical
    // durations.
    const double minutes = 187.0 + n % 7;
    t.push_back(ClockFormatter::duration(minutes, c));
    t.push_back(Strings::headerTailLeft(t.back()));
    // emptyBy yields an optional; when it is empty, an empty string goes into the tail text.
    t.push_back(Strings::headerTailUntil(ClockFormatter::emptyBy(minutes, now, c).value_or("")));
    t.push_back(Strings::popoverVerdictNormal());
    t.push_back(Strings::popoverChargeFrom(ClockFormatter::duration(42, c), 87));
    t.push_back(PowerFormatter::watts(8.34, c));
    // The loop below reads five share strings from the result, one per part.
    const std::vector<std::int64_t> parts = {29, 21, 17, 9, 4};
    const auto shares = ShareFormatter::distributed(parts);
    for (int i = 0; i < 5; ++i) {
        t.push_back(shares[static_cast<std::size_t>(i)]);
        t.push_back(ClockFormatter::minutesBack(12.0 + i, c));
        t.push_back(PowerFormatter::wattsHalf(0.4 + i, c));
    }
    t.push_back(Strings::rowClosed());
    t.push_back(Strings::popoverHiddenApps(2));
    t.push_back(Strings::batteryDrawCaption(ClockFormatter::measuredSpan(5.5, c)));
    t.push_back(Strings::popoverSpreadOutTitle(PowerFormatter::wattsHalf(3.2, c), PowerFormatter::wattsHalf(8.3, c)));
    t.push_back(Strings::factLastRun(ClockFormatter::day(now.addingSeconds(-90000), now, c),
                                     ClockFormatter::duration(95, c), ShareFormatter::rate(12.3, c)));
    t.push_back(ShareFormatter::percent(0.57));
    t.push_back(ShareFormatter::signedPoints(-2.5));
    t.push_back(Strings::popoverAllApps(14));
    t.push_back(PowerFormatter::halfParts(3.3, c).number);
    t.push_back(ClockFormatter::time(now, c));
    return t;
}

} // namespace

static void BM_PopoverRefreshTexts(benchmark::State& state) {
    // Arg 0 selects en_US and any other argument de_DE; both use the same time zone.
    const LocaleContext c{state.range(0) == 0 ? "en_US" : "de_DE", "Europe/Berlin"};
    ScopedLocale pin(c);
    // A fixed instant keeps the formatted dates and times the same from run to run.
    const Instant now = Instant::fromMillis(1'740'000'000'000);
    int n = 0;
    std::size_t count = 0;
    for (auto _ : state) {
        auto texts = popoverRefresh(c, now, n++);
        count = texts.size();
        benchmark::DoNotOptimize(texts);
    }
    // The "texts" counter records how many strings the last call returned.
    state.counters["texts"] = static_cast<double>(count);
}
BENCHMARK(BM_PopoverRefreshTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The first refresh of a thread builds its ICU formatters.
static void BM_PopoverRefreshTextsColdThread(benchmark::State& state) {
    const LocaleContext c{"en_US", "America/New_York"};
    ScopedLocale pin(c);
    const Instant now = Instant::fromMillis(1'740'000'000'000);
    for (auto _ : state) {
        // Each iteration creates and joins a thread, so that cost is part of every measurement.
        std::thread t([&] { benchmark::DoNotOptimize(popoverRefresh(c, now, 0)); });
        t.join();
    }
}
BENCHMARK(BM_PopoverRefreshTextsColdThread)->Unit(benchmark::kMicrosecond);

/*
 * Builds the battery screenshot scenes, each a name, a width of 560 and a factory that constructs
 * a battery tab or detail page from fixed data when called. Every date comes from `at` in 2025 and
 * is measured against one fixed instant, `kNow`, held also by a shared ManualClock, so a scene
 * draws the same whatever day it is rendered. Data come in three sets (healthy, worn, none). The
 * tab and each of seven detail pages are made in all three, and one discharge page is switched to
 * its day scope, for 25 scenes in all.
 */
#include "BatteryScenes.h"

#include <QWidget>

#include "core/support/Clock.h"
#include "desktop/stats/battery/BatteryDetailPageView.h"
#include "desktop/stats/battery/BatteryDischargePageView.h"
#include "desktop/stats/battery/BatteryTabView.h"

namespace vantorel {
namespace {

// The year is fixed and seconds are zero, so scenes differ only by the month, day, hour and minute
// given.
Instant at(int month, int day, int hour, int minute = 0) {
    return instantFromCivil({2025, month, day, hour, minute, 0, 0});
}

// 15 June 14:20; the sessions, the day series and the health history are all placed relative to
// this moment.
const Instant kNow = at(6, 15, 14, 20);

// One clock for every detail page, built on first call and never advanced, so pages that read the
// time see `kNow`.
const ManualClock& clock() {
    static const ManualClock c(kNow);
    return c;
}

// Duration, measured time and energy all follow from `hours` and `watts`: 1.5 h at 24 W gives
// 5,400 s and 36 Wh. The id is taken from the start instant, so two sessions starting at the same
// moment would share one.
SessionSummary session(Instant start, double hours, double from, double to, double watts) {
    SessionSummary s;
    s.id = start.identifier();
    s.startedAt = start;
    s.endedAt = start.addingSeconds(hours * 3'600);
    s.measuredSeconds = hours * 3'600;
    s.energyWh = watts * hours;
    s.startChargePercent = from;
    s.endChargePercent = to;
    return s;
}

// Ten sessions, one a day from 6 to 15 June, with varied lengths and loads so averages and bands
// have a spread to draw.
std::vector<SessionSummary> sessions() {
    return {
        session(at(6, 6, 9), 3, 100, 62, 6),   session(at(6, 7, 10), 2, 95, 58, 14),
        session(at(6, 8, 13), 1.5, 90, 44, 24), session(at(6, 9, 9), 4, 100, 41, 8),
        session(at(6, 10, 20), 1, 80, 52, 38),  session(at(6, 11, 8), 3, 96, 47, 12),
        session(at(6, 12, 9), 2.5, 100, 12, 22), session(at(6, 13, 14), 2, 88, 50, 9),
        session(at(6, 14, 9), 3, 100, 39, 16),  session(at(6, 15, 8), 2, 92, 55, 11),
    };
}

// Sample i sits 30 × (n − 1 − i) days before 1 June noon, so the last value is the newest; for the
// eight healthy values the first lands 210 days earlier. Each sample's id is its month key.
std::vector<BatteryHealthSample> history(const std::vector<double>& healths) {
    std::vector<BatteryHealthSample> out;
    for (std::size_t i = 0; i < healths.size(); ++i) {
        BatteryHealthSample s;
        // Monthly, the newest two weeks before now.
        s.measuredAt = at(6, 1, 12).addingSeconds(-30.0 * 86'400 * static_cast<double>(healths.size() - 1 - i));
        s.id = BatteryHealthSample::monthKey(s.measuredAt);
        s.healthPercent = healths[i];
        out.push_back(s);
    }
    return out;
}

// A pack well inside its design life: 4,650 of 5,000 is the 93 % health, matching the last entry
// of `kHealthy`, and first use lies 400 days before 10 January.
BatteryBiography healthy() {
    BatteryBiography b;
    b.cycleCount = 214;
    b.designCycleCount = 1000;
    b.designCapacity = 5000;
    b.nominalCapacity = 4700;
    b.measuredCapacity = 4650;
    b.healthPercent = 93;
    b.firstUsedAt = at(1, 10, 12).addingSeconds(-400 * 86'400.0);
    b.minimumTemperature = 14;
    b.maximumTemperature = 44;
    b.averageTemperature = 31.46;
    b.chargeHistogram = ChargeHistogram{{120, 340, 610, 410}};
    return b;
}

// A pack past its 1,000 design cycles; 3,830 of 5,000 gives the 76.6 % health, matching the last
// entry of `kWorn`. It has operating hours but no first-use date, so age shows from the other
// field.
BatteryBiography worn() {
    BatteryBiography b;
    b.cycleCount = 1130;
    b.designCycleCount = 1000;
    b.designCapacity = 5000;
    b.nominalCapacity = 3850;
    b.measuredCapacity = 3830;
    b.healthPercent = 76.6;
    b.totalOperatingHours = 27'000;
    b.minimumTemperature = 9;
    b.maximumTemperature = 52;
    b.averageTemperature = 36.2;
    b.chargeHistogram = ChargeHistogram{{90, 110, 300, 2'100}};
    return b;
}

// Each segment starts where the previous one ends, so the line has no gaps between measured, mains
// and unmeasured stretches; `lowestPercent` is the 48 % reached at 18:00 on the 14th.
ChargeSeries daySeries() {
    ChargeSeries s;
    const auto p = [](int day, int hour, int minute, double percent) {
        return ChargeSeries::Point{at(6, day, hour, minute), percent};
    };
    s.segments = {
        {ChargeSeries::Kind::measured, {p(14, 15, 0, 74), p(14, 16, 30, 61), p(14, 18, 0, 48)}},
        {ChargeSeries::Kind::mains, {p(14, 18, 0, 48), p(15, 7, 40, 100)}},
        {ChargeSeries::Kind::measured, {p(15, 7, 40, 100), p(15, 9, 0, 86), p(15, 11, 30, 63)}},
        {ChargeSeries::Kind::unmeasured, {p(15, 11, 30, 63), p(15, 13, 0, 58)}},
    };
    s.measuredSeconds = 6.8 * 3'600;
    s.lowestPercent = 48;
    return s;
}

// Only biography, temperature and history differ between tab scenes; sessions, pack size and time
// are shared.
BatteryTab tab(const BatteryBiography& b, std::vector<BatteryHealthSample> samples, double temperature) {
    BatteryTab t;
    t.biography = b;
    t.currentTemperature = temperature;
    t.sessions = sessions();
    t.packWh = 56;
    t.healthHistory = std::move(samples);
    t.now = kNow;
    return t;
}

// Both callbacks are empty, since a screenshot follows no navigation.
QWidget* tabScene(const BatteryTab& t) {
    return new BatteryTabView(t, [](BatteryPage) {}, [] {});
}

// With `noData` the sessions and the day series stay empty; callers pass no history for that case
// either, leaving the page with only the biography given.
QWidget* detail(BatteryPage page, const BatteryBiography& b, std::vector<BatteryHealthSample> samples,
                double temperature, bool noData = false) {
    BatteryDetailPageView::Inputs in;
    in.page = page;
    in.biography = b;
    in.currentTemperature = temperature;
    if (!noData) {
        in.sessions = sessions();
        in.chargeSeriesDay = daySeries();
    }
    in.healthHistory = std::move(samples);
    in.packWh = 56;
    in.now = kNow;
    in.canLimitCharge = true;
    return new BatteryDetailPageView(in, {}, clock());
}

// The static cast holds because `detail` always returns a BatteryDetailPageView; the qobject_cast
// checks that its section really is the discharge page before the scope is changed.
QWidget* dayScope(const BatteryBiography& b) {
    auto* page = static_cast<BatteryDetailPageView*>(detail(BatteryPage::discharge, b, {}, 30));
    if (auto* discharge = qobject_cast<BatteryDischargePageView*>(page->section())) {
        discharge->setScope(BatteryDischargePage::Scope::day);
    }
    return page;
}

const std::vector<double> kHealthy{97.2, 96.8, 96.1, 95.5, 94.9, 94.2, 93.6, 93.0};
const std::vector<double> kWorn{84.1, 82.5, 81.0, 79.9, 78.2, 76.6};

} // namespace

std::vector<Scene> batteryScenes() {
    constexpr int w = 560;
    std::vector<Scene> scenes{
        {"battery-tab-healthy", w, [] { return tabScene(tab(healthy(), history(kHealthy), 29)); }},
        {"battery-tab-worn", w, [] { return tabScene(tab(worn(), history(kWorn), 38)); }},
        {"battery-tab-none", w, [] { return tabScene(BatteryTab{.now = kNow}); }},
    };
    const struct {
        const char* name;
        BatteryPage page;
    } pages[] = {
        {"capacity", BatteryPage::capacity}, {"standing", BatteryPage::standing},
        {"life", BatteryPage::life},         {"resource", BatteryPage::resource},
        {"discharge", BatteryPage::discharge}, {"bands", BatteryPage::bands},
        {"temperature", BatteryPage::temperature},
    };
    // The page is copied into each factory because factories run after this loop has ended.
    for (const auto& p : pages) {
        const auto page = p.page;
        const QString name = QString::fromLatin1(p.name);
        scenes.push_back({"battery-" + name + "-healthy", w,
                          [page] { return detail(page, healthy(), history(kHealthy), 29); }});
        scenes.push_back({"battery-" + name + "-worn", w, [page] { return detail(page, worn(), history(kWorn), 38); }});
        // A default biography with no samples and `noData` set: the empty-state version of each
        // page.
        scenes.push_back({"battery-" + name + "-none", w, [page] { return detail(page, {}, {}, 30, true); }});
    }
    scenes.push_back({"battery-day-healthy", w, [] { return dayScope(healthy()); }});
    return scenes;
}

} // namespace vantorel

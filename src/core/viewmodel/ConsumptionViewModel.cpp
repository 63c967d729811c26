/*
 * Computes a consumption model's derived lists and sums on demand from its one grouped list. Most
 * queries start from appGroupRefs, which keeps the non-baseline rows that are not hidden and sorts
 * pointers to them by watts, then name, then id. quitCandidateRefs narrows that to running rows
 * other than this application, and the promise pool sums, the trust check and the biggest win all
 * read the narrowed list. Rows are copied out only at the end, so each call works on pointers into
 * the model and returns independent values. fromLive builds a whole model from live shares, and
 * promiseSnapshots turns a caller's rows into shown promises.
 */
#include "core/viewmodel/ConsumptionViewModel.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/support/TextFold.h"
#include "core/text/Strings.h"

namespace vantorel {
namespace {

using Group = ConsumptionViewModel::Group;
using GroupRefs = std::vector<const Group*>;

// isWorthNaming requires a row's low stretch to reach at least this value.
constexpr double minimumStretch = 0.05;
// Rows that would give back fewer minutes than this are not named.
constexpr double minimumMinutesBack = 3;

// A figure that is not a number sorts as the smallest, so a bad row can
// never break the ordering.
double sortWatts(double w) { return std::isnan(w) ? -INFINITY : w; }

// The pointers point into m's own list, so they are valid only while m is alive and unchanged.
GroupRefs appGroupRefs(const ConsumptionViewModel& m) {
    GroupRefs out;
    out.reserve(m.groupList().size());
    for (const auto& g : m.groupList())
        if (!g.isBaseline() && !m.excludedKeys.contains(g.id)) out.push_back(&g);
    // The full tie-break on watts, name and id yields the same order for the same rows. For
    // example, two 2 W rows named Mail and Maps put Mail first, and a NaN row sinks below every
    // real figure.
    std::stable_sort(out.begin(), out.end(), [](const Group* a, const Group* b) {
        const double wa = sortWatts(a->watts);
        const double wb = sortWatts(b->watts);
        if (wa != wb) return wa > wb;
        if (a->name != b->name) return a->name < b->name;
        return a->id < b->id;
    });
    return out;
}

GroupRefs quitCandidateRefs(const ConsumptionViewModel& m, ConsumptionViewModel::OwnBundleID own) {
    GroupRefs out = appGroupRefs(m);
    // Removes rows that are not running now and this application's own rows, keeping the order
    // from appGroupRefs.
    std::erase_if(out, [&](const Group* g) { return !g->isRunning || g->isSelf(own); });
    return out;
}

std::vector<Group> copies(const GroupRefs& refs) {
    std::vector<Group> out;
    out.reserve(refs.size());
    for (const auto* g : refs) out.push_back(*g);
    return out;
}

// Sums one chosen watt field through a member pointer, so the high and low pool sums share one
// loop. An empty list sums to 0.
double sumWatts(const GroupRefs& refs, double Group::*field) {
    return std::accumulate(refs.begin(), refs.end(), 0.0, [&](double s, const Group* g) { return s + g->*field; });
}

// Returns the first match only. A list holding two rows with the same id reports the earlier one.
std::optional<Group> firstWithID(const std::vector<Group>& groups, std::string_view id) {
    const auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.id == id; });
    if (it == groups.end()) return std::nullopt;
    return *it;
}

// The tests a row must pass before its minutes back are promised.
bool isWorthNaming(const Group& g) {
    // All four tests must pass. For example, a row with a stretch of 0.04, a missing stretchLow,
    // zero low watts or only 2.5 minutes is not named.
    return g.isActive && g.wattsLow > 0 && g.stretchLow && *g.stretchLow >= minimumStretch &&
           g.equivalentMinutes >= minimumMinutesBack;
}

} // namespace

bool Group::isSelf(OwnBundleID ownBundleID) const {
    // With no identifier, or an empty one, no row counts as this application.
    if (!ownBundleID || ownBundleID->empty()) return false;
    return std::any_of(bundleIDs.begin(), bundleIDs.end(),
                       [&](const std::string& id) { return TextFold::equalIgnoringCase(id, *ownBundleID); });
}

std::optional<double> Group::minutesBack(OwnBundleID ownBundleID) const {
    // On top of the naming tests, the row must be running now, have trusted savings and not be
    // this application. The promise it gives is its equivalentMinutes.
    if (!isRunning || !savingsTrusted || isSelf(ownBundleID) || !isWorthNaming(*this)) return std::nullopt;
    return equivalentMinutes;
}

Group Group::live(std::string id, std::string name, std::optional<std::string> iconPath, double consumedFraction,
                  double watts, bool isHardware, bool isRunning) {
    // A live row carries the share as both fractions and the same figure as watts and wattsLow.
    // Its minutes, projection, stretches and process list stay at their defaults.
    return Group{
        .id = std::move(id),
        .name = std::move(name),
        .consumedFraction = consumedFraction,
        .appEnergyFraction = consumedFraction,
        .isActive = true,
        .isHardware = isHardware,
        .iconPath = std::move(iconPath),
        .activity = AppActivity::ongoing,
        .isRunning = isRunning,
        .watts = watts,
        .wattsLow = watts,
    };
}

// Covers every row, baseline and hidden ones included, unlike poolWatts.
double ConsumptionViewModel::machineWatts() const {
    return std::accumulate(groupList().begin(), groupList().end(), 0.0,
                           [](double s, const Group& g) { return s + g.watts; });
}

std::vector<Group> ConsumptionViewModel::appGroups() const { return copies(appGroupRefs(*this)); }

// Leaves out hidden and baseline rows, so it can be smaller than machineWatts.
double ConsumptionViewModel::poolWatts() const { return sumWatts(appGroupRefs(*this), &Group::watts); }

std::vector<Group> ConsumptionViewModel::actionableGroups() const {
    auto refs = appGroupRefs(*this);
    // Filters only on running; unlike quitCandidates, this application's own row stays in.
    std::erase_if(refs, [](const Group* g) { return !g->isRunning; });
    return copies(refs);
}

std::vector<Group> ConsumptionViewModel::quitCandidates(OwnBundleID ownBundleID) const {
    return copies(quitCandidateRefs(*this, ownBundleID));
}

double ConsumptionViewModel::promisePoolWatts(OwnBundleID ownBundleID) const {
    return sumWatts(quitCandidateRefs(*this, ownBundleID), &Group::watts);
}

double ConsumptionViewModel::promisePoolWattsLow(OwnBundleID ownBundleID) const {
    return sumWatts(quitCandidateRefs(*this, ownBundleID), &Group::wattsLow);
}

bool ConsumptionViewModel::poolSavingsTrusted(OwnBundleID ownBundleID) const {
    const auto refs = quitCandidateRefs(*this, ownBundleID);
    // An empty pool counts as untrusted. all_of over nothing would return true, so the emptiness
    // test has to come first.
    return !refs.empty() && std::all_of(refs.begin(), refs.end(), [](const Group* g) { return g->savingsTrusted; });
}

std::optional<Group> ConsumptionViewModel::biggestWin(OwnBundleID ownBundleID) const {
    const auto refs = quitCandidateRefs(*this, ownBundleID);
    // Only the highest-watt candidate is tested. If it fails isWorthNaming, nothing is returned,
    // even when a lower row would pass.
    if (refs.empty() || !isWorthNaming(*refs.front())) return std::nullopt;
    return *refs.front();
}

std::vector<Group> ConsumptionViewModel::hiddenGroups() const {
    std::vector<Group> out;
    for (const auto& g : groupList())
        if (excludedKeys.contains(g.id) && !g.isBaseline()) out.push_back(g);
    return out;
}

std::vector<Group> ConsumptionViewModel::baselineGroups() const {
    std::vector<Group> out;
    for (const auto& g : groupList())
        if (g.isBaseline()) out.push_back(g);
    return out;
}

// Adds the consumedFraction of the hardware, system and unattributed rows. hasBaseline tests
// whether this sum is above 0.
double ConsumptionViewModel::baselineFraction() const {
    double sum = 0;
    for (const auto& g : groupList())
        if (g.isBaseline()) sum += g.consumedFraction;
    return sum;
}

std::optional<Group> ConsumptionViewModel::cpuWithoutOwnerGroup() const {
    // Matches the fixed id given to the CPU row that has no owner, the first such row if there are
    // several.
    return firstWithID(groupList(), "unattributed-cpu");
}

std::optional<Group> ConsumptionViewModel::unattributedGroup() const {
    return firstWithID(groupList(), "unattributed-gpu-ane");
}

PeriodConsumption ConsumptionViewModel::asPeriod() const {
    PeriodConsumption out{.coveredMinutes = coveredMinutes, .periodWatts = periodWatts};
    out.groups.reserve(groupList().size());
    for (const auto& g : groupList()) {
        // A row's watts here come from its share times the period's power, not from its own watts
        // field. For example, a share of 0.25 in a 12 W period gives 3 W.
        out.groups.push_back(PeriodConsumption::Group{
            .id = g.id,
            .name = g.name,
            .iconPath = g.iconPath,
            .consumedFraction = g.consumedFraction,
            .spentMinutes = g.spentMinutes,
            .watts = g.consumedFraction * periodWatts,
            .isHardware = g.isHardware,
            .isSystem = g.isSystem,
            .isUnattributed = g.isUnattributed,
            .breakdown = g.breakdown,
        });
    }
    return out;
}

std::optional<ConsumptionViewModel> ConsumptionViewModel::fromLive(const LiveShares& shares,
                                                                   std::optional<double> machineWatts,
                                                                   const BundlePathLiveness& isBundleRunning) {
    // The negated comparison rejects NaN as well as zero and negative watts.
    if (!machineWatts || !(*machineWatts > 0) || shares.items.empty()) return std::nullopt;
    const double watts = *machineWatts;
    std::vector<Group> groups;
    groups.reserve(shares.items.size() + 1);
    for (const auto& share : shares.items) {
        // A share without an icon path, or a call made without a liveness check, counts as
        // running.
        const bool running = share.iconPath && isBundleRunning ? isBundleRunning(*share.iconPath) : true;
        groups.push_back(Group::live(share.id, share.name, share.iconPath, share.consumedFraction,
                                     share.consumedFraction * watts, false, running));
    }
    // Whatever the shares' pool leaves of the whole becomes the hardware row. For example, a pool
    // of 0.8 at 10 W adds a rest row of 0.2 and 2 W, while a pool of 1 or more adds no row.
    const double rest = shares.poolFraction < 1 ? 1 - shares.poolFraction : 0;
    if (rest > 0)
        groups.push_back(Group::live("hardware", Strings::powerRestTitle(), std::nullopt, rest, rest * watts, true,
                                     true));
    // Covered minutes and horizon both equal the measured span, so a live model covers exactly
    // what was sampled.
    const double minutes = shares.measuredSeconds / 60;
    return ConsumptionViewModel{
        .kind = Kind::makeGrouped(std::move(groups)),
        .coveredMinutes = minutes,
        .periodWatts = watts,
        .horizonMinutes = minutes,
    };
}

std::vector<PassiveReceiptService::ShownPromise>
ConsumptionViewModel::promiseSnapshots(const std::vector<Group>& groups, Instant at, OwnBundleID ownBundleID) {
    std::vector<PassiveReceiptService::ShownPromise> out;
    for (const auto& g : groups) {
        // Works on the rows the caller passes rather than on any model. Unlike minutesBack, it
        // does not require trusted savings or the naming tests.
        if (!g.hasProjection || !g.isRunning || g.isSelf(ownBundleID) || g.isBaseline()) continue;
        // Each snapshot records the row's minutes and watts as they were shown, stamped with the
        // caller's instant.
        out.push_back({.name = g.name, .bundleIDs = g.bundleIDs, .minutes = g.equivalentMinutes, .watts = g.watts,
                       .at = at});
    }
    return out;
}

} // namespace vantorel

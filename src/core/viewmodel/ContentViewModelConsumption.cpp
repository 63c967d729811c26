/*
 * Builds the per-app consumption list for the chosen history period from stored energy windows.
 * refreshConsumption reads the database inside onQueue and hands the windows back through onMain
 * to configureConsumption. That method picks the period, narrows the windows to it, and posts the
 * model build through onQueue; publishConsumption receives the finished model through onMain. A
 * generation counter drops results that a later refresh has overtaken. The pair
 * powerEpoch_/listEpoch_ keeps a filled list from being emptied unless the power source changed or
 * the caller asked for clearing. While neither the popover nor the stats window shows, a refresh
 * only sets needsConsumptionRefresh.
 */
#include "core/alerts/PassiveReceiptService.h"
#include "core/analysis/WindowRibbon.h"
#include "core/pipeline/PopoverVisibilityService.h"
#include "core/sensors/LiveBatteryService.h"
#include "core/store/AppDatabase.h"
#include "core/viewmodel/ContentViewModel.h"

namespace vantorel {
namespace {

// Gap limit in seconds handed to WindowRibbon::endingNow when the list on battery is cut to the
// run of windows that reaches the present.
constexpr double ribbonMaxGapSeconds = 300;
// For this many seconds after lastUnplugAt_, an empty selection on battery is kept as it is rather
// than widened to a longer period.
constexpr double recentUnplugSeconds = 120;
// Passed to makeConsumptionModel as its minimum window count.
constexpr int minWindows = 2;

} // namespace

// With no oldest timestamp the set is empty. Otherwise thirty minutes is always offered, and one
// or four hours only when the oldest window lies at least that far before now. Example: oldest 90
// minutes ago gives {thirtyMinutes, oneHour}.
std::set<HistoryPeriod> ContentViewModel::availableHistoryPeriods(std::optional<Instant> oldestTimestamp,
                                                                 Instant now) {
    if (!oldestTimestamp) return {};
    std::set<HistoryPeriod> available{HistoryPeriod::thirtyMinutes};
    for (const auto p : {HistoryPeriod(HistoryPeriod::oneHour), HistoryPeriod(HistoryPeriod::fourHours)})
        if (*oldestTimestamp <= now.addingSeconds(-p.interval())) available.insert(p);
    return available;
}

HistoryPeriod ContentViewModel::resolvedHistoryPeriod(HistoryPeriod selected,
                                                      const std::set<HistoryPeriod>& available) {
    // Nothing stored yet: thirty minutes stands as the default.
    if (available.empty()) return HistoryPeriod::thirtyMinutes;
    if (available.contains(selected)) return selected;
    // A selection that is not available resolves to the greatest available period by the set's
    // ordering, so the widest covered span is shown.
    return *available.rbegin();
}

// Keeps windows whose timestamp is at or after now minus the period, in input order. A window that
// starts just before the cut is dropped even if it ends inside the period.
std::vector<EnergyWindow> ContentViewModel::windowsForSelectedHistoryPeriod(const std::vector<EnergyWindow>& windows,
                                                                            HistoryPeriod period, Instant now) {
    const auto since = now.addingSeconds(-period.interval());
    std::vector<EnergyWindow> out;
    for (const auto& w : windows)
        if (w.timestamp >= since) out.push_back(w);
    return out;
}

void ContentViewModel::selectHistoryPeriod(HistoryPeriod period) {
    // Refreshes only when set reports true, so selecting the current period again does no work.
    if (selectedHistoryPeriod_.set(period)) refreshConsumption();
}

void ContentViewModel::setGroupHidden(const std::string& groupID, bool hidden) {
    hiddenApps_.setHidden(hidden, groupID);
    // Refreshes on every call, even when the group already had the requested state.
    refreshConsumption();
}

void ContentViewModel::refreshConsumptionFromQueue() {
    auto& q = *q_;
    if (!q.isPopoverVisible && !q.isStatsWindowOpen) {
        q.needsConsumptionRefresh = true; // the next opening runs it
        return;
    }
    // The refresh itself goes through onMain, where refreshConsumption repeats the visibility
    // check from its side.
    onMain([](ContentViewModel& self) { self.refreshConsumption(); });
}

void ContentViewModel::refreshConsumption() {
    // Same deferral as refreshConsumptionFromQueue, but the flag is written through onQueue.
    if (!visibility_.isVisible() && !isStatsWindowOpen()) {
        onQueue([](ContentViewModel& self) { self.q_->needsConsumptionRefresh = true; });
        return;
    }
    // The period is captured at request time, so the queued read works with the selection as it
    // stood then.
    onQueue([selected = selectedHistoryPeriod_.get()](ContentViewModel& self) {
        auto oldest = self.appDatabase_.oldestCompletedTimestamp();
        // Shared with the store's cache: pointers cross to the main thread, not process lists.
        auto windows = self.appDatabase_.completedWindows(self.clock_.now().addingSeconds(-HistoryPeriod::maxInterval));
        self.onMain([windows = std::move(windows), oldest, selected](ContentViewModel& self) {
            self.configureConsumption(windows, oldest, selected);
        });
    });
}

void ContentViewModel::configureConsumption(const WindowList& windows, std::optional<Instant> oldestTimestamp,
                                            HistoryPeriod selectedPeriod) {
    const auto now = clock_.now();
    const auto available = availableHistoryPeriods(oldestTimestamp, now);
    availableHistoryPeriods_.set(available);
    // The resolved period can differ from the selection when fewer periods are covered. It may
    // still be widened below.
    auto period = resolvedHistoryPeriod(selectedPeriod, available);

    // The choice needs only when each window lies: outlines stand in for the
    // windows here, named by their place in the list.
    std::vector<EnergyWindow> outlines(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        outlines[i].id = std::to_string(i);
        outlines[i].timestamp = windows[i].timestamp;
        outlines[i].durationSeconds = windows[i].durationSeconds;
    }

    // On battery only the run of windows that reaches the present counts.
    std::vector<EnergyWindow> candidates;
    bool ribbonApplied = false;
    bool clearWhenEmpty = false;
    const auto live = liveBatteryService_.current();
    if (live && live->powerSource == PowerSource::battery) {
        candidates = WindowRibbon::endingNow(outlines, now, ribbonMaxGapSeconds);
        ribbonApplied = true;
        // Forced clearing happens only when the ribbon removed windows that did exist. An empty
        // store on battery does not force it.
        clearWhenEmpty = candidates.empty() && !outlines.empty();
    } else {
        candidates = std::move(outlines);
    }

    auto selected = windowsForSelectedHistoryPeriod(candidates, period, now);
    const bool recentlyUnplugged = lastUnplugAt_ && now.secondsSince(*lastUnplugAt_) < recentUnplugSeconds;
    // Just unplugged, an empty list is the truth: no reaching back into mains time.
    if (selected.empty() && !(ribbonApplied && recentlyUnplugged)) {
        // Tries longer periods in allCases order and takes the first that holds any window. If
        // none does, the period and the empty selection stay.
        for (const auto longer : HistoryPeriod::allCases()) {
            if (longer <= period) continue;
            auto found = windowsForSelectedHistoryPeriod(candidates, longer, now);
            if (found.empty()) continue;
            period = longer;
            selected = std::move(found);
            break;
        }
    }
    // A changed period is written back through selectHistoryPeriod, which starts another
    // refreshConsumption. Example: widened from thirty minutes to one hour, the next pass starts
    // from one hour.
    if (period != selectedHistoryPeriod_.get()) selectHistoryPeriod(period);

    std::vector<WindowList::Ref> picked;
    picked.reserve(selected.size());
    // Maps each selected outline back to windows.refs() by its index, so the builder gets the
    // stored windows and not the outline copies.
    for (const auto& o : selected) picked.push_back(windows.refs()[std::stoul(o.id)]);

    // Raised before the build is posted, so any earlier build still in flight no longer matches
    // and is dropped in publishConsumption.
    const auto generation = ++consumptionGeneration_;
    onQueue([picked = WindowList(std::move(picked)), generation, clearWhenEmpty](ContentViewModel& self) {
        auto model = self.consumptionBuilder_->makeConsumptionModel(picked.toVector(), minWindows);
        self.onMain([model = std::move(model), generation, clearWhenEmpty](ContentViewModel& self) mutable {
            self.publishConsumption(std::move(model), generation, clearWhenEmpty);
        });
    });
}

void ContentViewModel::publishConsumption(ConsumptionViewModel model, std::int64_t generation, bool clearWhenEmpty) {
    if (generation != consumptionGeneration_) return; // a newer refresh overtook this one
    const bool empty = model.kind.isListEmpty();
    // A list is not emptied while the power source has not changed since it was filled.
    if (empty && !consumption_.get().kind.isListEmpty() && listEpoch_ == powerEpoch_ && !clearWhenEmpty) return;
    // Groups and watts are read before the model is moved into consumption_.
    const auto groups = model.groupList();
    const double machineWatts = model.machineWatts();
    consumption_.set(std::move(model));
    // Only a non-empty list moves listEpoch_, so an empty publish keeps the epoch of the last
    // filled list.
    if (!empty) listEpoch_ = powerEpoch_;
    // The queue judges the battery draw against these watts.
    onQueue([machineWatts](ContentViewModel& self) { self.q_->machineWatts = machineWatts; });
    if (passiveReceipts_) {
        const std::optional<std::string_view> own =
            ownBundleID_ ? std::optional<std::string_view>(*ownBundleID_) : std::nullopt;
        // Promise snapshots are taken only when passiveReceipts_ exists, and they pass the app's
        // own bundle ID as a view.
        auto promises = ConsumptionViewModel::promiseSnapshots(groups, clock_.now(), own);
        onMain([promises = std::move(promises)](ContentViewModel& self) {
            self.passiveReceipts_->notePromises(promises, self.clock_.now());
        });
    }
}

} // namespace vantorel

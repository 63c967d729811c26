#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "core/sensors/LiveBattery.h"
#include "core/support/Executor.h"
#include "core/support/Observable.h"
#include "core/support/StreamCloser.h"
#include "core/viewmodel/BatteryIconViewModel.h"

namespace vantorel {

class LiveBatteryService;

// The tray icon's live value. Listens to the live battery stream on a thread
// of its own and hands each sample to `main`, where it is taken in; the
// value is assigned only when it differs, so an unchanged sample notifies
// nobody. Destroying the model ends the listener; samples already handed to
// `main` are then dropped.
class MenuBarBatteryIconViewModel {
public:
    MenuBarBatteryIconViewModel(LiveBatteryService& liveBatteryService, Executor& main);
    ~MenuBarBatteryIconViewModel();
    MenuBarBatteryIconViewModel(const MenuBarBatteryIconViewModel&) = delete;
    MenuBarBatteryIconViewModel& operator=(const MenuBarBatteryIconViewModel&) = delete;

    // Main thread. Starts as charge 0 on battery.
    Observable<BatteryIconViewModel>& viewModel() { return viewModel_; }

    // Main thread: one sample. One whose power source is not confirmed yet
    // leaves the value as it is.
    void take(const LiveBattery& sample);

private:
    Observable<BatteryIconViewModel> viewModel_{BatteryIconViewModel{0, true}};
    // Cleared on destruction, so queued hand-overs find nothing to update.
    std::shared_ptr<MenuBarBatteryIconViewModel*> self_;
    std::shared_ptr<std::atomic<bool>> stop_;
    // Ends the listener's stream, so the blocked listener wakes to stop.
    StreamCloser closer_;
    std::thread listener_;
};

} // namespace vantorel

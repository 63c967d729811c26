#pragma once

#include <memory>

#include "core/sensors/LiveBattery.h"
#include "core/support/AsyncStream.h"
#include "core/support/Executor.h"
#include "core/support/Observable.h"
#include "core/support/StreamPump.h"
#include "core/viewmodel/BatteryIconViewModel.h"

namespace vantorel {

class LiveBatteryService;

// The tray icon's live value. Takes the live battery stream's samples on
// `main` (no thread of its own); the value is assigned only when it differs,
// so an unchanged sample notifies nobody. Destroying the model ends the
// stream; samples not yet taken are then dropped.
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
    // Cleared on destruction, so a drain already queued finds nothing to update.
    std::shared_ptr<MenuBarBatteryIconViewModel*> self_;
    StreamPump<AsyncStream<LiveBattery>> samples_;
};

} // namespace vantorel

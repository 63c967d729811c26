/*
 * Feeds the live battery stream into the tray icon's value. A pump delivers each sample on `main`
 * to take, and reaches this object only through a shared slot that the destructor empties.
 */
#include "core/viewmodel/MenuBarBatteryIconViewModel.h"

#include "core/sensors/LiveBatteryService.h"

namespace vantorel {

MenuBarBatteryIconViewModel::MenuBarBatteryIconViewModel(LiveBatteryService& liveBatteryService, Executor& main)
    : self_(std::make_shared<MenuBarBatteryIconViewModel*>(this)) {
    std::weak_ptr<MenuBarBatteryIconViewModel*> weak = self_;
    samples_ = StreamPump<AsyncStream<LiveBattery>>(liveBatteryService.stream(), main, [weak](LiveBattery sample) {
        if (auto self = weak.lock(); self && *self) (*self)->take(sample);
    });
}

MenuBarBatteryIconViewModel::~MenuBarBatteryIconViewModel() {
    *self_ = nullptr;
    self_.reset();
    samples_.stop();
}

void MenuBarBatteryIconViewModel::take(const LiveBattery& sample) {
    if (!sample.powerSource) return;
    // The second field is true only for PowerSource::battery. For example, 80 % on the adapter
    // gives {80, false}.
    viewModel_.set({sample.snapshot.chargePercent, *sample.powerSource == PowerSource::battery});
}

} // namespace vantorel

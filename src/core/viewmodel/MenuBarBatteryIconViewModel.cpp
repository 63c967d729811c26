#include "core/viewmodel/MenuBarBatteryIconViewModel.h"

#include <chrono>

#include "core/sensors/LiveBatteryService.h"

namespace vantorel {

namespace {
// How often the listener looks at its stop flag while no sample comes.
constexpr auto listenerPoll = std::chrono::milliseconds(200);
} // namespace

MenuBarBatteryIconViewModel::MenuBarBatteryIconViewModel(LiveBatteryService& liveBatteryService, Executor& main)
    : self_(std::make_shared<MenuBarBatteryIconViewModel*>(this)),
      stop_(std::make_shared<std::atomic<bool>>(false)) {
    std::weak_ptr<MenuBarBatteryIconViewModel*> weak = self_;
    listener_ = std::thread([weak, stop = stop_, &main, stream = liveBatteryService.stream()]() mutable {
        while (!stop->load()) {
            auto sample = stream.next(listenerPoll);
            if (!sample) {
                if (stream.isFinished()) return;
                continue;
            }
            main.post([weak, sample = std::move(*sample)] {
                if (auto self = weak.lock(); self && *self) (*self)->take(sample);
            });
        }
    });
}

MenuBarBatteryIconViewModel::~MenuBarBatteryIconViewModel() {
    *self_ = nullptr;
    self_.reset();
    stop_->store(true);
    if (listener_.joinable()) listener_.join();
}

void MenuBarBatteryIconViewModel::take(const LiveBattery& sample) {
    if (!sample.powerSource) return;
    viewModel_.set({sample.snapshot.chargePercent, *sample.powerSource == PowerSource::battery});
}

} // namespace vantorel

#include "core/viewmodel/MenuBarBatteryIconViewModel.h"

#include "core/sensors/LiveBatteryService.h"
#include "core/support/ProgramThread.h"

namespace vantorel {

MenuBarBatteryIconViewModel::MenuBarBatteryIconViewModel(LiveBatteryService& liveBatteryService, Executor& main)
    : self_(std::make_shared<MenuBarBatteryIconViewModel*>(this)),
      stop_(std::make_shared<std::atomic<bool>>(false)) {
    std::weak_ptr<MenuBarBatteryIconViewModel*> weak = self_;
    auto stream = liveBatteryService.stream();
    closer_ = stream.closer();
    // Blocks until a sample comes or the stream is closed: no wake-ups while idle.
    listener_ = ProgramThread::start([weak, stop = stop_, &main, stream = std::move(stream)]() mutable {
        while (auto sample = stream.next()) {
            if (stop->load()) return;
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
    closer_.close();
    if (listener_.joinable()) listener_.join();
}

void MenuBarBatteryIconViewModel::take(const LiveBattery& sample) {
    if (!sample.powerSource) return;
    viewModel_.set({sample.snapshot.chargePercent, *sample.powerSource == PowerSource::battery});
}

} // namespace vantorel

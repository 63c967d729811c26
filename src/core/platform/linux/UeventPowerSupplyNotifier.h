#pragma once

#include <memory>
#include <string_view>

#include "core/platform/PowerSourceNotifier.h"

namespace vantorel {

// Power-supply changes straight from the kernel, for machines without
// UPower: the uevents of a NETLINK_KOBJECT_UEVENT socket whose SUBSYSTEM is
// "power_supply" (adapter plugged, battery status or charge moved). A thread
// of its own waits on the socket while anyone is subscribed; callbacks run
// on that thread.
class UeventPowerSupplyNotifier final : public PowerSourceNotifier {
public:
    UeventPowerSupplyNotifier();
    ~UeventPowerSupplyNotifier() override;
    UeventPowerSupplyNotifier(const UeventPowerSupplyNotifier&) = delete;
    UeventPowerSupplyNotifier& operator=(const UeventPowerSupplyNotifier&) = delete;

    // Nothing when the socket cannot be opened.
    std::optional<Subscription> subscribe(std::function<void()> callback) override;

    // Whether one datagram ("ACTION@DEVPATH" then NUL-separated KEY=VALUE
    // fields) is a change of a power supply.
    static bool isPowerSupplyEvent(std::string_view datagram);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vantorel

#include "core/viewmodel/PopoverNotice.h"

#include "core/text/Strings.h"

namespace vantorel {

namespace {
std::optional<PopoverNotice::FootLink> allStats(std::function<void()> onOpenStats) {
    if (!onOpenStats) return std::nullopt;
    return PopoverNotice::FootLink{Strings::popoverAllStats(), std::move(onOpenStats)};
}
} // namespace

PopoverNotice PopoverNotice::noBattery(std::function<void()> onOpenStats) {
    return {.label = Strings::noticeDesktopLabel(),
            .title = Strings::noticeDesktopTitle(),
            .detail = Strings::noBatteryDetail(),
            .footLink = allStats(std::move(onOpenStats))};
}

PopoverNotice PopoverNotice::noEnergyCounter(std::function<void()> onOpenStats) {
    return {.label = Strings::noticeNoCounterLabel(),
            .title = Strings::noticeNoCounterTitle(),
            .detail = Strings::noticeNoCounterDetail(),
            .footLink = allStats(std::move(onOpenStats))};
}

PopoverNotice PopoverNotice::reading(std::function<void()> onOpenStats) {
    return {.label = Strings::readingBatteryLabel(),
            .title = Strings::readingBatteryTitle(),
            .footLink = allStats(std::move(onOpenStats))};
}

} // namespace vantorel

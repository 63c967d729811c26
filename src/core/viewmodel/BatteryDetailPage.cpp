/*
 * Maps each battery page to the caption and explanatory text shown when its section has nothing to
 * draw, both taken from the localized strings.
 */
#include "core/viewmodel/BatteryDetailPage.h"

#include "core/text/Strings.h"

namespace vantorel {

std::optional<BatteryDetailPage::EmptyState> BatteryDetailPage::emptyState(BatteryPage page) {
    switch (page) {
    case BatteryPage::capacity: return EmptyState{Strings::statsBatteryAging(), Strings::statsBatteryAgingEmpty()};
    case BatteryPage::standing:
        return EmptyState{Strings::statsBatteryStanding(), Strings::statsBatteryStandingEmpty()};
    case BatteryPage::resource:
        return EmptyState{Strings::statsBatteryResource(), Strings::statsBatteryResourceEmpty()};
    case BatteryPage::bands: return EmptyState{Strings::statsBatteryBands(), Strings::statsBatteryBandsEmpty()};
    case BatteryPage::temperature:
        return EmptyState{Strings::statsBatteryTemperature(), Strings::statsBatteryTemperatureEmpty()};
    // The life and discharge pages get no empty state here, so their views must supply their own
    // text.
    case BatteryPage::life:
    case BatteryPage::discharge: return std::nullopt;
    }
    // Reached only for a page value outside the listed enumerators.
    return std::nullopt;
}

} // namespace vantorel

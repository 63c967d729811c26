/*
 * Computes the tray icon's fill fraction from the reported charge.
 */
#include "core/viewmodel/BatteryIconViewModel.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

double BatteryIconViewModel::level() const {
    if (std::isnan(chargePercent)) return 0;
    // 112 % fills 1.0 and −5 % fills 0.
    return std::clamp(chargePercent / 100, 0.0, 1.0);
}

} // namespace vantorel

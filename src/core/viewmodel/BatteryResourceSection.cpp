/*
 * Turns the biography's cycle count and rated cycle count into digit texts, a used fraction, a
 * capped progress value and the page's row text.
 */
#include "core/viewmodel/BatteryResourceSection.h"

#include <algorithm>

#include "core/text/Strings.h"

namespace vantorel {

std::optional<std::string> BatteryResourceSection::done() const {
    if (!biography.cycleCount) return std::nullopt;
    return std::to_string(*biography.cycleCount);
}

std::optional<std::string> BatteryResourceSection::design() const {
    if (!biography.designCycleCount) return std::nullopt;
    return std::to_string(*biography.designCycleCount);
}

std::optional<double> BatteryResourceSection::fraction() const {
    // A rated count of 0 or below gives no fraction, which avoids dividing by zero.
    if (!biography.cycleCount || !biography.designCycleCount || *biography.designCycleCount <= 0) return std::nullopt;
    // Division in doubles keeps the fraction past 1: 1200 of 1000 gives 1.2.
    return static_cast<double>(*biography.cycleCount) / static_cast<double>(*biography.designCycleCount);
}

std::optional<double> BatteryResourceSection::progress() const {
    const auto f = fraction();
    if (!f) return std::nullopt;
    // That 1.2 fills the capsule to 1, and a negative count fills 0.
    return std::clamp(*f, 0.0, 1.0);
}

std::optional<std::string> BatteryResourceSection::rowValue() const {
    const auto d = done();
    const auto r = design();
    // Unlike fraction, this checks only that both counts are present, so a rated count of 0 still
    // gives a row text.
    if (!d || !r) return std::nullopt;
    return Strings::statsBatteryValueCycles(*d, *r);
}

} // namespace vantorel

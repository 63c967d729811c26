/*
 * Sets one battery's health against the reference cell for its cycle band. make finds the band and
 * then the cell in the chip's row or the pooled row. verdict compares the health with the cell's
 * middle range. The text methods turn that verdict and range into localized strings.
 */
#include "core/analysis/WearComparison.h"

#include "core/design/ShareFormatter.h"
#include "core/text/Strings.h"

namespace vantorel {

std::optional<WearComparison> WearComparison::make(int healthPercent, int cycleCount,
                                                   const std::optional<std::string>& chip) {
    // The limits match the bands: the last band's upper end is 2000.
    if (healthPercent < 1 || healthPercent > 100 || cycleCount < 0 || cycleCount > 2000) return std::nullopt;
    const WearCurve::Bucket* band = nullptr;
    for (const auto& b : WearCurve::buckets())
        if (b.low <= cycleCount && cycleCount <= b.high) {
            band = &b;
            break;
        }
    if (!band) return std::nullopt;

    const auto& table = WearCurve::cells();
    // An absent chip, or one the table lacks, falls back to the "*" row. If "*" is also missing,
    // there is no result.
    auto row = chip ? table.find(*chip) : table.end();
    if (row == table.end()) row = table.find("*");
    if (row == table.end()) return std::nullopt;
    // Once a row is chosen its gaps are not filled from the pooled row.
    auto cell = row->second.find(band->key);
    if (cell == row->second.end()) return std::nullopt;
    const auto& c = cell->second;
    // The cell must have all three of median, middleLow and middleHigh.
    if (!c.median || !c.middleLow || !c.middleHigh) return std::nullopt;

    WearComparison w;
    w.healthPercent = healthPercent;
    w.cycleCount = cycleCount;
    w.bucket = *band;
    w.median = *c.median;
    w.middleLow = *c.middleLow;
    w.middleHigh = *c.middleHigh;
    w.count = c.count;
    w.basis = c.basis;
    return w;
}

WearComparison::Verdict WearComparison::verdict() const {
    // Both ends are inclusive. Example: the pooled 200-299 range is 85...91, so health 91 is
    // typical, 92 is above and 84 is below.
    if (middleLow <= healthPercent && healthPercent <= middleHigh) return Verdict::typical;
    if (healthPercent > middleHigh) return Verdict::above;
    return Verdict::below;
}

std::string WearComparison::headline() const {
    // The cycle count goes in as an integer: plain digits, no grouping.
    switch (verdict()) {
    case Verdict::typical: return Strings::statsBatteryStandingTypical(cycleCount);
    case Verdict::above: return Strings::statsBatteryStandingAbove(cycleCount);
    case Verdict::below: return Strings::statsBatteryStandingBelow(cycleCount);
    }
    return Strings::statsBatteryStandingTypical(cycleCount);
}

std::string WearComparison::rowValue() const {
    switch (verdict()) {
    case Verdict::typical: return Strings::statsBatteryValueTypical();
    case Verdict::above: return Strings::statsBatteryValueAboveTypical();
    case Verdict::below: return Strings::statsBatteryValueBelowTypical();
    }
    return Strings::statsBatteryValueTypical();
}

std::string WearComparison::rangeText() const {
    return Strings::statsBatteryStandingRange(percent(middleLow), percent(middleHigh));
}

// Divided by 100 because the share formatter takes a fraction: 95 becomes 0.95.
std::string WearComparison::percent(int value) { return ShareFormatter::percent(static_cast<double>(value) / 100.0); }

} // namespace vantorel

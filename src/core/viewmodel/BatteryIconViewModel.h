#pragma once

namespace vantorel {

// What the tray's battery icon shows: the charge and whether the machine runs
// on its battery. Compared field by field.
struct BatteryIconViewModel {
    double chargePercent = 0; // as the battery controller reports it, unclamped
    bool isOnBattery = true;

    // The fill fraction: the charge over 100, kept within 0...1; not a number
    // fills nothing.
    double level() const;
    // A bolt exactly while the machine is not on battery.
    bool showsBolt() const { return !isOnBattery; }

    bool operator==(const BatteryIconViewModel&) const = default;
};

} // namespace vantorel

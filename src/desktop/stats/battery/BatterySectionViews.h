#pragma once

#include <functional>
#include <string>

#include "core/support/Instant.h"

class QWidget;

namespace vantorel {

struct BatteryAgingSection;
struct BatteryStandingSection;
struct BatteryResourceSection;
struct BatteryLifeSection;
struct BatteryChargeBandSection;
struct BatteryTemperatureSection;
struct BatteryDaySegment;
class BatteryTenDaysSegment;

// The widgets of the battery detail sections. Each builds its section from
// the section's value; a section whose data allows nothing gives nullptr.
struct BatterySectionViews {
    static QWidget* aging(const BatteryAgingSection& section, QWidget* parent = nullptr);
    static QWidget* standing(const BatteryStandingSection& section, QWidget* parent = nullptr);
    static QWidget* resource(const BatteryResourceSection& section, QWidget* parent = nullptr);
    // Never nullptr: without bands the caption and its empty text.
    static QWidget* life(const BatteryLifeSection& section, QWidget* parent = nullptr);
    static QWidget* chargeBands(const BatteryChargeBandSection& section, std::function<void()> onOpenChargeLimit,
                                QWidget* parent = nullptr);
    static QWidget* temperature(const BatteryTemperatureSection& section, QWidget* parent = nullptr);
    // `today` is the system clock's present, which decides "Yesterday".
    static QWidget* day(const BatteryDaySegment& segment, Instant today, QWidget* parent = nullptr);
    // A section's caption with the text that says why it is empty.
    static QWidget* empty(const std::string& caption, const std::string& text, QWidget* parent = nullptr);
    static QWidget* tenDays(const BatteryTenDaysSegment& segment, std::function<void()> onOpenSessions,
                            QWidget* parent = nullptr);
};

} // namespace vantorel

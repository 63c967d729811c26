#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "core/analysis/ChargeSeries.h"
#include "core/domain/BatteryHealthSample.h"
#include "core/domain/SessionSummary.h"
#include "core/sensors/BatteryBiography.h"
#include "core/support/Clock.h"
#include "core/viewmodel/BatteryPage.h"

namespace vantorel {

// One battery page opened from the tab: the back link, then the page's
// section. In place of a section with nothing to draw, its caption and why.
class BatteryDetailPageView final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        BatteryPage page = BatteryPage::capacity;
        BatteryBiography biography{};
        std::optional<double> currentTemperature{};
        std::vector<SessionSummary> sessions{};
        std::vector<BatteryHealthSample> healthHistory{};
        std::optional<ChargeSeries> chargeSeriesDay{};
        std::optional<double> packWh{};
        Instant now{};
        // Whether the battery accepts a charge limit; the default reads sysfs once.
        std::optional<bool> canLimitCharge{};
    };
    struct Actions {
        std::function<void()> onOpenChargeLimit;
        std::function<void()> onOpenSessions;
        std::function<void()> onBack;
    };

    BatteryDetailPageView(const Inputs& inputs, Actions actions, const Clock& clock = SystemClock::shared(),
                          QWidget* parent = nullptr);

    // The page's section, or nullptr when it draws nothing.
    QWidget* section() const { return section_; }
    // What stands in for a section that draws nothing, or nullptr.
    QWidget* emptyState() const { return emptyState_; }

private:
    QWidget* section_ = nullptr;
    QWidget* emptyState_ = nullptr;
};

} // namespace vantorel

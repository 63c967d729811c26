#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "core/analysis/ChargeSeries.h"
#include "core/domain/SessionSummary.h"
#include "core/support/Clock.h"
#include "core/viewmodel/BatteryDischargePage.h"

class QVBoxLayout;

namespace vantorel {

class DSInlineSegmented;

// The discharge page: a two-way scope picker over the ten-day depth and the
// last day's charge curve. The scope lives only as long as this widget and
// starts on ten days.
class BatteryDischargePageView final : public QWidget {
    Q_OBJECT
public:
    using Scope = BatteryDischargePage::Scope;

    BatteryDischargePageView(std::vector<SessionSummary> sessions, std::optional<ChargeSeries> chargeSeriesDay,
                             Instant now, std::function<void()> onOpenSessions = {},
                             const Clock& clock = SystemClock::shared(), QWidget* parent = nullptr);

    Scope scope() const { return scope_; }
    void setScope(Scope scope);
    DSInlineSegmented* picker() const { return picker_; }
    QWidget* segment() const { return segment_; }

private:
    void showSegment();

    std::vector<SessionSummary> sessions_;
    std::optional<ChargeSeries> series_;
    Instant now_;
    std::function<void()> onOpenSessions_;
    const Clock& clock_;
    Scope scope_ = BatteryDischargePage::initialScope;
    QVBoxLayout* column_;
    DSInlineSegmented* picker_;
    QWidget* segment_ = nullptr;
};

} // namespace vantorel

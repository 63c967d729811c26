#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "core/analysis/PeriodTotals.h"
#include "core/settings/MethodologyTopic.h"

namespace vantorel {

class StatsSlot;

// Where the period's time on battery went: the head with its caption, two
// applications and an "Other" row while collapsed (every application and
// "Show fewer" once opened), and the baseline row in a list of its own.
// Keeps its own expand state while it stays on screen.
class PeriodBreakdownView final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const PeriodTotals::AppTotal&)> openApp;
        std::function<void(MethodologyTopic)> openMethodology;
        // Runs the opening or closing of the list with the content motion.
        std::function<void(const std::function<void()>&)> withMotion;
    };

    explicit PeriodBreakdownView(Actions actions, bool showsAll = false, QWidget* parent = nullptr);

    void setTotals(const PeriodTotals& totals, const std::string& periodTitle);
    bool showsAll() const { return showsAll_; }
    void setShowsAll(bool on);

private:
    void refresh();

    Actions actions_;
    bool showsAll_;
    PeriodTotals totals_{};
    std::string periodTitle_;
    StatsSlot* head_;
    StatsSlot* apps_;
    StatsSlot* baseline_;
};

} // namespace vantorel

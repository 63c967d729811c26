#pragma once

#include <optional>
#include <vector>

#include "core/viewmodel/StatsBucket.h"
#include "desktop/stats/StatsPageView.h"
#include "desktop/stats/StatsPages.h"

class QVBoxLayout;

namespace vantorel {

class DSAdapterFlowBlockView;
class DSBarChartView;
class DSDrawNowBlockView;
class StatsSlot;

// The session tab: what the machine draws now and what quitting every
// application would give, the session's head and tiles, then where its
// energy went: the chart of its buckets, the application list under its
// head and the screen-and-system rows; or, before anything is stored, the
// live list or the adapter's rows; or the empty state.
class SessionTabView final : public StatsPageView {
    Q_OBJECT
public:
    SessionTabView(StatsPages::Actions actions, bool showsAllApps = false, QWidget* parent = nullptr);

    void apply(const Inputs& inputs) override;

    bool showsAllApps() const { return showsAllApps_; }
    DSBarChartView* chart() const { return chart_; }
    DSDrawNowBlockView* drawNow() const { return drawNow_; }
    DSAdapterFlowBlockView* adapterFlow() const { return adapterFlow_; }

private:
    // What the energy block reads, kept for a change of the list's own state.
    struct Energy {
        ConsumptionViewModel consumption{};
        std::optional<ConsumptionViewModel> statsConsumption{};
        std::optional<ConsumptionViewModel> bucketConsumption{};
        std::optional<ConsumptionViewModel> liveNow{};
        std::optional<ACPowerBreakdown> adapterPower{};
        std::vector<StatsBucket> buckets{};
        std::optional<SessionSummary> session{};
        bool running = false;
        std::optional<Instant> bucket{};
    };

    void applyNow(const StatsSnapshot& s, bool onAC);
    void applyEnergy();
    void setShowsAllApps(bool on);
    void chooseBucket(std::optional<Instant> bucket);

    StatsPages::Actions actions_;
    bool showsAllApps_;
    bool applied_ = false;
    Energy energy_;

    QVBoxLayout* column_;
    StatsSlot* now_;
    StatsSlot* session_;
    StatsSlot* chartSlot_;
    QWidget* apps_;
    StatsSlot* head_;
    StatsSlot* list_;
    StatsSlot* baseline_;
    StatsSlot* empty_;
    DSBarChartView* chart_ = nullptr;
    DSDrawNowBlockView* drawNow_ = nullptr;
    DSAdapterFlowBlockView* adapterFlow_ = nullptr;
    StatsSlot* promise_ = nullptr;
};

} // namespace vantorel

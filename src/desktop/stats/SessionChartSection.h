#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"
#include "desktop/stats/StatsSnapshot.h"

class QWidget;

namespace vantorel {

class DSBarChartView;
class DSListHeadView;

// The session tab's bucket chart and the head above its application list,
// which names the chosen bucket and offers to clear it.
struct SessionChartSection {
    using OnSelect = std::function<void(std::optional<Instant>)>;

    // None without buckets.
    static DSBarChartView* chart(const StatsSnapshot& snapshot, const std::optional<SessionSummary>& session,
                                 std::optional<Instant> selection, OnSelect onSelect);
    // Without a bucket: the title, its info dot and the list caption; with
    // one: the interval and the clear link.
    static DSListHeadView* head(const StatsSnapshot& snapshot, std::optional<Instant> selection, bool running,
                                std::function<void()> onInfo, std::function<void()> onClear);
};

} // namespace vantorel

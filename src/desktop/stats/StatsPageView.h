#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "core/analysis/StatsPeriod.h"
#include "core/support/Instant.h"
#include "desktop/stats/StatsSnapshot.h"

namespace vantorel {

// A page of the statistics window that takes each new snapshot in place:
// what did not change stays as it is (focus, scroll and hover included), and
// only what changed is drawn again. A page is built anew only for a new route.
class StatsPageView : public QWidget {
    Q_OBJECT
public:
    // What a page reads besides its route: the snapshot and the window's
    // navigation values that pages show.
    struct Inputs {
        const StatsSnapshot& snapshot;
        StatsPeriod period{StatsPeriod::month};
        std::optional<Instant> bucket{};
    };

    explicit StatsPageView(QWidget* parent = nullptr) : QWidget(parent) {}

    virtual void apply(const Inputs& inputs) = 0;

protected:
    // Runs a change of the page's own state (a list opened or closed) with
    // the content motion: the picture before fades out over the page after.
    void withContentMotion(const std::function<void()>& change);
};

} // namespace vantorel

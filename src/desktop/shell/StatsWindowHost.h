#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

#include "core/settings/MethodologyTopic.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"

namespace vantorel {

class BatteryStatsHost;
class ContentViewModel;
class LiveSampleService;
class StatsSnapshotHost;
class StatsWindow;

// The statistics window over the one content view model: its pages fed by a
// snapshot host, its battery tab by the battery pages' host, its appearing
// and leaving told to the model (and so to the visibility mirror) and the
// sleep log brought up to date for its night pages. Lives as long as the
// window it makes, as the window's child.
class StatsWindowHost final : public QObject {
    Q_OBJECT
public:
    struct Services {
        ContentViewModel& model;
        LiveSampleService& liveSample;
        Executor& main;
        const Clock& clock;
        // Opens the settings window at a methodology topic.
        std::function<void(MethodologyTopic)> openMethodology = {};
    };

    // A new window with its host; the caller owns the window.
    static StatsWindow* makeWindow(Services services);

    ~StatsWindowHost() override;

private:
    explicit StatsWindowHost(Services services);
    void appeared();
    void disappeared();

    Services services_;
    std::unique_ptr<BatteryStatsHost> battery_;
    std::unique_ptr<StatsSnapshotHost> snapshots_;
    // Counts the battery pages' changes, so the window draws them again only then.
    std::uint64_t batteryGeneration_ = 0;
};

} // namespace vantorel

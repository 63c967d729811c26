#pragma once

#include <QWidget>

#include "core/pipeline/LiveSampleService.h"
#include "core/settings/AnnouncementService.h"
#include "core/settings/AppSettings.h"
#include "core/sensors/ManagedPowerProvider.h"

namespace vantorel {

class AnalyticsConsent;
class FunnelTracker;
class UpdateService;

// The services every scene shares, placed once on each scene's root widget
// and read by any widget inside it. A widget outside every scene (a preview, a
// test host) reads the defaults: no services, counters measured.
struct SharedEnvironment {
    AnnouncementService* announcements = nullptr;
    LiveSampleService* liveSample = nullptr;
    AppSettings* settings = nullptr;
    // None when updates are not configured: no update controls are shown.
    UpdateService* updates = nullptr;
    // None records nothing.
    FunnelTracker* funnel = nullptr;
    AnalyticsConsent* analyticsConsent = nullptr;
    // Fixed for the life of the process.
    bool socCountersMeasured = true;

    static bool measured(const ManagedPowerProvider::Resolution& socCounters) {
        return !socCounters.failure().has_value();
    }

    // Places the environment on a scene's root; a later call replaces it.
    static void install(QWidget& root, const SharedEnvironment& environment);
    // The environment of the nearest widget above (or at) `widget` that has one.
    static SharedEnvironment of(const QWidget& widget);
};

} // namespace vantorel

#pragma once

#include <functional>

#include "core/analytics/AnalyticsGate.h"
#include "core/settings/AppSettings.h"

namespace vantorel {

// The one way the analytics setting changes while the program runs: keeps
// the stored setting, the gate and crash reporting in step. Main thread.
class AnalyticsConsent {
public:
    // `startCrashReporting` is CrashReporter::start unless a test hands another.
    AnalyticsConsent(AppSettings& settings, AnalyticsGate* gate,
                     std::function<void(bool)> startCrashReporting = {});

    // On: resumes the gate and starts crash reporting again. Off: suspends
    // the gate; crash reporting stays active until the process ends.
    void setEnabled(bool enabled);

private:
    AppSettings& settings_;
    AnalyticsGate* gate_;
    std::function<void(bool)> startCrashReporting_;
};

} // namespace vantorel

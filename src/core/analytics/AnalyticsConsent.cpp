/*
 * Stores the choice first, then switches the gate and, only when turning on, starts crash
 * reporting.
 */
#include "core/analytics/AnalyticsConsent.h"

#include "core/analytics/CrashReporter.h"

namespace vantorel {

AnalyticsConsent::AnalyticsConsent(AppSettings& settings, AnalyticsGate* gate,
                                   std::function<void(bool)> startCrashReporting)
    : settings_(settings), gate_(gate), startCrashReporting_(std::move(startCrashReporting)) {
    // An empty function falls back to the real crash reporter, so the stored callback is never
    // empty.
    if (!startCrashReporting_) startCrashReporting_ = [](bool enabled) { CrashReporter::start(enabled); };
}

void AnalyticsConsent::setEnabled(bool enabled) {
    settings_.analyticsEnabled.set(enabled);
    if (enabled) {
        if (gate_) gate_->resume();
        startCrashReporting_(true);
    } else if (gate_) {
        gate_->suspend();
    }
}

} // namespace vantorel

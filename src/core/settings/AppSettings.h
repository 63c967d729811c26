#pragma once

#include <string>

#include "core/settings/StoredFlag.h"
#include "core/support/Preferences.h"

namespace vantorel {

// The user's settings, read from the preferences once at construction and
// written through at every assignment. One instance per process, made before
// every service that reads it. Main thread only.
class AppSettings {
public:
    static constexpr const char* analyticsClientIDKey = "vantorel.analyticsClientID";

    // Makes and stores the analytics client identifier when the store holds
    // none, or one that is not an identifier.
    explicit AppSettings(Preferences& defaults);
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Anonymous identifier of this installation; never empty.
    const std::string& analyticsClientID() const { return analyticsClientID_; }

    StoredFlag notificationsEnabled;
    StoredFlag notifyAdapterShort;
    StoredFlag analyticsEnabled;
    StoredFlag appsExpanded;
    StoredFlag systemExpanded;
    StoredFlag showsRememberedDevices;
    StoredFlag headphonesOptedIn;

private:
    std::string analyticsClientID_;
};

} // namespace vantorel

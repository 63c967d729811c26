/*
 * Loads the user's flags from the preferences and makes sure a valid analytics client identifier
 * is stored. Each StoredFlag is bound to its own key with a default. The identifier is resolved
 * once during construction and kept for the life of the instance.
 */
#include "core/settings/AppSettings.h"

#include "core/support/Log.h"
#include "core/support/Uuid.h"

namespace vantorel {

namespace {

std::string loadClientID(Preferences& defaults) {
    const auto stored = defaults.getString(AppSettings::analyticsClientIDKey);
    // Only text that Uuid::parse accepts is kept; anything else is replaced and overwritten in the
    // preferences.
    if (stored && Uuid::parse(*stored)) return *stored;
    // The warning is logged only for a bad stored value; a missing one is replaced silently.
    if (stored) logger("AppSettings")->warn("stored analytics client identifier is not one; making a new one");
    auto made = Uuid::random().text();
    defaults.setString(AppSettings::analyticsClientIDKey, made);
    return made;
}

} // namespace

// Keys and defaults live only here; changing a key leaves the value stored under the old one
// unread.
AppSettings::AppSettings(Preferences& defaults)
    : notificationsEnabled(defaults, "vantorel.notificationsEnabled", true),
      notifyAdapterShort(defaults, "vantorel.notifyAdapterShort", true),
      analyticsEnabled(defaults, "vantorel.analyticsEnabled", true),
      appsExpanded(defaults, "vantorel.appsExpanded", true),
      systemExpanded(defaults, "vantorel.systemExpanded", false),
      showsRememberedDevices(defaults, "vantorel.showsRememberedDevices", true),
      headphonesOptedIn(defaults, "vantorel.headphonesOptedIn", false),
      analyticsClientID_(loadClientID(defaults)) {}

} // namespace vantorel

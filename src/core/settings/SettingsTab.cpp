/*
 * Maps each settings tab to its segment title in the text catalog.
 */
#include "core/settings/SettingsTab.h"

#include "core/text/Strings.h"

namespace vantorel {

std::string title(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: return Strings::settingsTabGeneral();
    case SettingsTab::notifications: return Strings::settingsTabNotifications();
    case SettingsTab::methodology: return Strings::settingsTabMethodology();
    }
    // Reached only for a value outside the three enumerators, such as one made by a cast; it gets
    // the general title.
    return Strings::settingsTabGeneral();
}

} // namespace vantorel

#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The tabs of the settings window, in segment order; the raw value is the identity.
enum class SettingsTab { general, notifications, methodology };

inline constexpr std::array<SettingsTab, 3> allSettingsTabs{SettingsTab::general, SettingsTab::notifications,
                                                            SettingsTab::methodology};

inline std::string_view rawValue(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: return "general";
    case SettingsTab::notifications: return "notifications";
    case SettingsTab::methodology: return "methodology";
    }
    return "general";
}

// Exactly one of the three raw values, case and all; anything else is no tab.
inline std::optional<SettingsTab> settingsTabFromRaw(std::string_view raw) {
    for (const auto tab : allSettingsTabs)
        if (rawValue(tab) == raw) return tab;
    return std::nullopt;
}

// The segment's title from the text catalog.
std::string title(SettingsTab tab);

} // namespace vantorel

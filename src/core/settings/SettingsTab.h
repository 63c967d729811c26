#pragma once

#include <string_view>

namespace vantorel {

// The tabs of the settings window, in segment order; the raw value is the identity.
enum class SettingsTab { general, notifications, methodology };

inline std::string_view rawValue(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: return "general";
    case SettingsTab::notifications: return "notifications";
    case SettingsTab::methodology: return "methodology";
    }
    return "general";
}

} // namespace vantorel

#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vantorel {

// Sent verbatim as a parameter value: the user's notification permission.
enum class NotifyAuth { granted, denied, unknown };

inline constexpr std::array<NotifyAuth, 3> allNotifyAuths{
    NotifyAuth::granted, NotifyAuth::denied, NotifyAuth::unknown};

constexpr std::string_view rawValue(NotifyAuth value) {
    switch (value) {
    case NotifyAuth::granted: return "granted";
    case NotifyAuth::denied: return "denied";
    case NotifyAuth::unknown: return "unknown";
    }
    return "";
}

// Only the exact raw values name a case.
constexpr std::optional<NotifyAuth> notifyAuthFromRaw(std::string_view raw) {
    for (auto value : allNotifyAuths)
        if (rawValue(value) == raw) return value;
    return std::nullopt;
}

} // namespace vantorel

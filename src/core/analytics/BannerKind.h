#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vantorel {

// Sent verbatim as a parameter value: the notification families.
enum class BannerKind { drain, adapter, night };

inline constexpr std::array<BannerKind, 3> allBannerKinds{
    BannerKind::drain, BannerKind::adapter, BannerKind::night};

constexpr std::string_view rawValue(BannerKind value) {
    switch (value) {
    case BannerKind::drain: return "drain";
    case BannerKind::adapter: return "adapter";
    case BannerKind::night: return "night";
    }
    return "";
}

// Only the exact raw values name a case.
constexpr std::optional<BannerKind> bannerKindFromRaw(std::string_view raw) {
    for (auto value : allBannerKinds)
        if (rawValue(value) == raw) return value;
    return std::nullopt;
}

// The capitalised form used inside parameter keys: "Drain", "Adapter", "Night".
constexpr std::string_view field(BannerKind kind) {
    switch (kind) {
    case BannerKind::drain: return "Drain";
    case BannerKind::adapter: return "Adapter";
    case BannerKind::night: return "Night";
    }
    return "";
}

} // namespace vantorel

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/domain/EnumText.h"
#include "core/support/Instant.h"

namespace vantorel {

// One sleep, dark wake or full wake of the power-management log.
struct SleepEpisode {
    static constexpr std::string_view table = "sleepEpisode";

    enum class Kind { sleep, darkWake, wake };
    enum class WakeReason { network, maintenance, systemService, device, user, other };

    std::string id{};                  // makeID(date, kind)
    Instant date{};
    Kind kind = Kind::sleep;
    std::optional<double> seconds{};
    std::optional<std::int64_t> chargePercent{};
    std::optional<bool> onBattery{};
    WakeReason reason = WakeReason::other;
    std::optional<std::string> requester{}; // who asked for a scheduled dark wake

    // The constructor the parser uses: the identifier is always computed.
    static SleepEpisode make(Instant date, Kind kind, std::optional<double> seconds,
                             std::optional<std::int64_t> chargePercent, std::optional<bool> onBattery,
                             WakeReason reason, std::optional<std::string> requester);
    // "2025-03-01T06:12:45Z|darkWake"
    static std::string makeID(Instant date, Kind kind);

    bool operator==(const SleepEpisode&) const = default;

    template <class V, class Self>
    static void fields(V& v, Self& r) {
        v("id", r.id);
        v("date", r.date);
        v("kind", r.kind);
        v("seconds", r.seconds);
        v("chargePercent", r.chargePercent);
        v("onBattery", r.onBattery);
        v("reason", r.reason);
        v("requester", r.requester);
    }
};

template <>
struct EnumText<SleepEpisode::Kind> {
    static std::string_view toText(SleepEpisode::Kind k) {
        switch (k) {
        case SleepEpisode::Kind::sleep: return "sleep";
        case SleepEpisode::Kind::darkWake: return "darkWake";
        case SleepEpisode::Kind::wake: return "wake";
        }
        return "sleep";
    }
    static std::optional<SleepEpisode::Kind> fromText(std::string_view text) {
        using enum SleepEpisode::Kind;
        for (auto k : {sleep, darkWake, wake})
            if (toText(k) == text) return k;
        return std::nullopt;
    }
};

template <>
struct EnumText<SleepEpisode::WakeReason> {
    static std::string_view toText(SleepEpisode::WakeReason r) {
        switch (r) {
        case SleepEpisode::WakeReason::network: return "network";
        case SleepEpisode::WakeReason::maintenance: return "maintenance";
        case SleepEpisode::WakeReason::systemService: return "systemService";
        case SleepEpisode::WakeReason::device: return "device";
        case SleepEpisode::WakeReason::user: return "user";
        case SleepEpisode::WakeReason::other: return "other";
        }
        return "other";
    }
    static std::optional<SleepEpisode::WakeReason> fromText(std::string_view text) {
        using enum SleepEpisode::WakeReason;
        for (auto r : {network, maintenance, systemService, device, user, other})
            if (toText(r) == text) return r;
        return std::nullopt;
    }
};

} // namespace vantorel

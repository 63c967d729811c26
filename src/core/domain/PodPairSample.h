#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/Instant.h"

namespace vantorel {

// One battery reading of a pair of earbuds and their case. The table exists
// and is pruned, but nothing writes it.
struct PodPairSample {
    static constexpr std::string_view table = "podPairSample";

    std::string id{};
    Instant measuredAt{};
    std::string deviceID{};
    std::int64_t model = 0;
    std::optional<std::int64_t> podA{};
    std::optional<std::int64_t> podB{};
    std::optional<std::int64_t> caseLevel{};
    bool podACharging = false;
    bool podBCharging = false;
    bool caseCharging = false;

    bool operator==(const PodPairSample&) const = default;

    template <class V, class Self>
    static void fields(V& v, Self& r) {
        v("id", r.id);
        v("measuredAt", r.measuredAt);
        v("deviceID", r.deviceID);
        v("model", r.model);
        v("podA", r.podA);
        v("podB", r.podB);
        v("caseLevel", r.caseLevel);
        v("podACharging", r.podACharging);
        v("podBCharging", r.podBCharging);
        v("caseCharging", r.caseCharging);
    }
};

} // namespace vantorel

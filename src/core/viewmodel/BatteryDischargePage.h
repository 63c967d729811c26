#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/SessionSummary.h"
#include "core/support/Instant.h"
#include "core/support/LocaleContext.h"

namespace vantorel {

// The discharge page: the last day's charge curve or ten days of how low
// the charge went, switched by a scope the view keeps while it is shown.
struct BatteryDischargePage {
    enum class Scope { day, tenDays };
    static constexpr std::array<Scope, 2> scopes{Scope::day, Scope::tenDays};
    // The page opens on ten days.
    static constexpr Scope initialScope = Scope::tenDays;

    static std::string_view rawValue(Scope scope);
    static std::optional<Scope> scope(std::string_view rawValue);
    static std::string title(Scope scope);

    std::vector<SessionSummary> sessions{};
    Instant now{};

    // "usually down to 34%": the ten-day segment's usual lowest charge, rounded down.
    std::optional<std::string> rowValue(const LocaleContext& context = LocaleContext::current()) const;
};

} // namespace vantorel

#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/text/ArgKind.h"

namespace vantorel {

// One member of the text catalog as generated from catalog.json.
struct CatalogEntry {
    std::string_view key;    // "stats_battery_aging_drop"
    std::string_view member; // "statsBatteryAgingDrop"
    std::string_view text;   // the English text with its specifiers
    std::uint8_t argCount = 0;
    std::array<ArgKind, 4> args{};
    bool plural = false;
    std::string_view pluralOne;   // English variants of a plural text
    std::string_view pluralOther;

    std::span<const ArgKind> kinds() const { return {args.data(), argCount}; }
};

} // namespace vantorel

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/design/DSChart.h"
#include "core/design/DSProgressCapsule.h"

namespace vantorel {

// The legend under bars and split bars: per entry a coloured dot and a
// phrase whose "%@" takes an emphasised value.
struct DSBarLegend {
    struct Item {
        // What the dot's colour stands for: a toned segment, a chart series,
        // or nothing (no dot colour of its own).
        using Key = std::variant<std::monostate, DSProgressCapsule::Tone, DSChart::Series>;

        Key key{};
        std::string templateText{};
        std::optional<std::string> value{};
        std::optional<std::string> unit{};

        static Item toned(std::optional<DSProgressCapsule::Tone> tone, std::string templateText,
                          std::optional<std::string> value = {}, std::optional<std::string> unit = {});
        static Item column(DSChart::Series series, std::string text);
        // A one-argument catalog text applied to "%@", so the phrase keeps
        // its placeholder for the value.
        static std::string templateOf(const std::function<std::string(const std::string&)>& text);
        // The dot's colour; none for an unused key.
        std::optional<DSColor> dotColor() const;

        bool operator==(const Item&) const = default;
    };

    std::vector<Item> items{};

    bool operator==(const DSBarLegend&) const = default;
};

} // namespace vantorel

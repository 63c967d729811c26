#pragma once

#include <optional>
#include <string>

#include "core/design/DSAppRow.h"
#include "core/design/DSColor.h"

namespace vantorel {

// One expandable group row: a symbol, a title and a value, which opens the
// caller's rows directly underneath as one joined block. The caller holds
// the expansion flag; a click only asks it to flip.
struct DSPowerGroup {
    std::string symbol{};
    std::string title{};
    std::optional<DSColor> keyTone{};
    std::string value{};
    std::optional<std::string> unit{};
    std::optional<DSColor> valueTint{};
    bool isExpanded = false;
    bool canExpand = false;

    // Open with something to show: head and content draw as one block.
    bool isAttached() const { return isExpanded && canExpand; }
    bool showsContent() const { return isAttached(); }
    // Only a group that can open reacts to clicks.
    bool takesClicks() const { return canExpand; }
    // The head row: the symbol in the key tone, the value in its tint, the
    // chevron only on a group that can open.
    DSAppRow row() const;

    bool operator==(const DSPowerGroup&) const = default;
};

} // namespace vantorel

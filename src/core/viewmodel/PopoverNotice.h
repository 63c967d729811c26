#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// The card the popover shows when it has something to say instead of
// figures. Each situation has a factory that fixes the texts, the tone and
// the order and look of the buttons; the caller gives only the actions.
struct PopoverNotice {
    enum class Tone { neutral, attention, gain };

    struct Action {
        std::string title;
        bool isDestructive = false; // a link in the destructive tone
        bool isLink = false;        // an inline link rather than a compact button
        std::function<void()> handler{};
    };
    struct FootLink {
        std::string title;
        std::function<void()> handler;
    };

    std::string label;
    Tone labelTone = Tone::neutral;
    std::string title;
    std::optional<std::string> titleHighlight{};
    std::optional<std::string> detail{};
    std::vector<Action> actions{};
    std::optional<FootLink> footLink{};
    double width = 320;

    // Without `onOpenStats` there is no foot link.
    static PopoverNotice noBattery(std::function<void()> onOpenStats);
    static PopoverNotice noEnergyCounter(std::function<void()> onOpenStats);
    static PopoverNotice reading(std::function<void()> onOpenStats);
};

} // namespace vantorel

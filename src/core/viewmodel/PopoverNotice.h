#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/QuitReceipt.h"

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

    std::string label{};
    Tone labelTone = Tone::neutral;
    std::string title{};
    std::optional<std::string> titleHighlight{};
    std::optional<std::string> detail{};
    std::vector<Action> actions{};
    std::optional<FootLink> footLink{};
    double width = 320;

    // The title in runs, the first occurrence of the highlight flagged; one
    // plain run without a highlight or when the title lacks it.
    struct TitleRun {
        std::string text;
        bool highlighted = false;
        bool operator==(const TitleRun&) const = default;
    };
    std::vector<TitleRun> titleRuns() const;

    // Without `onOpenStats` there is no foot link.
    static PopoverNotice noBattery(std::function<void()> onOpenStats);
    static PopoverNotice noEnergyCounter(std::function<void()> onOpenStats);
    static PopoverNotice reading(std::function<void()> onOpenStats);
    // The power drop without its sign; the minutes line only for a gain.
    static PopoverNotice measured(const QuitReceipt& receipt, std::function<void()> onExplain,
                                  std::function<void()> onDone);
    // Without `onReveal` there is no "Show it" (the desktop cannot bring it forward).
    static PopoverNotice quitRefused(const std::string& appName, std::function<void()> onReveal,
                                     std::function<void()> onForce, std::function<void()> onDone);
    // Nothing of the application was left to quit.
    static PopoverNotice quitGone(const std::string& appName, std::function<void()> onDone);
    // Its processes may not be signalled: nothing to force either.
    static PopoverNotice quitNotAllowed(const std::string& appName, std::function<void()> onDone);
    static PopoverNotice inconclusive(const std::string& appName, std::function<void()> onDone);
    static PopoverNotice signalQuit(const std::string& appName, std::function<void()> onConfirm,
                                    std::function<void()> onCancel);
    static PopoverNotice historyRecovered(std::function<void()> onDetails, std::function<void()> onLater);
    // `reclaimed` is an already formatted duration, drawn in the gain colour.
    static PopoverNotice reviewRequest(const std::string& reclaimed, std::int64_t measuredQuits,
                                       std::function<void()> onShare, std::function<void()> onLater);
};

} // namespace vantorel

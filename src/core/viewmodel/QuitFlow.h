#pragma once

#include <optional>
#include <string>

#include "core/domain/QuitReceipt.h"

namespace vantorel {

// What the popover's quit screen shows.
struct QuitFlow {
    enum class Kind {
        measured,      // show the receipt
        inconclusive,  // the application exited, the saving was not measurable
        refused,       // the application still runs after the quit request
        confirmSignal, // no application identifier: signalling its processes needs a yes
        gone,          // nothing of the application was still running: nothing was signalled
        notAllowed,    // its processes may not be signalled (another user's, the session's)
    };

    Kind kind = Kind::inconclusive;
    std::string appName{};
    std::optional<QuitReceipt> receipt{}; // measured only

    static QuitFlow measured(QuitReceipt r) {
        auto name = r.appName;
        return {Kind::measured, std::move(name), std::move(r)};
    }
    static QuitFlow inconclusive(std::string appName) { return {Kind::inconclusive, std::move(appName), {}}; }
    static QuitFlow refused(std::string appName) { return {Kind::refused, std::move(appName), {}}; }
    static QuitFlow confirmSignal(std::string appName) { return {Kind::confirmSignal, std::move(appName), {}}; }
    static QuitFlow gone(std::string appName) { return {Kind::gone, std::move(appName), {}}; }
    static QuitFlow notAllowed(std::string appName) { return {Kind::notAllowed, std::move(appName), {}}; }

    bool operator==(const QuitFlow&) const = default;
};

} // namespace vantorel

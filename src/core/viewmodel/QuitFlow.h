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

    bool operator==(const QuitFlow&) const = default;
};

} // namespace vantorel

#pragma once

#include <string>
#include <variant>

namespace vantorel {

// Where opening a journal entry leads: the running session, shown live on
// the session tab, or a stored session by id.
struct JournalDestination {
    struct Running {
        bool operator==(const Running&) const = default;
    };
    struct Stored {
        std::string id;
        bool operator==(const Stored&) const = default;
    };

    std::variant<Running, Stored> target;

    bool isRunning() const { return std::holds_alternative<Running>(target); }
    bool operator==(const JournalDestination&) const = default;
};

} // namespace vantorel

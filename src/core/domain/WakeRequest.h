#pragma once

#include <optional>
#include <string>

#include "core/support/Instant.h"

namespace vantorel {

// One scheduled wake request listed in a "Wake Requests" row of the power log.
struct WakeRequest {
    Instant loggedAt{};
    bool isChosen = false;      // the request the system chose
    std::string process{};
    std::string kind{};
    Instant wakeAt{};
    std::optional<std::string> info{};

    // A stable identifier of the service behind the request: a reverse-DNS
    // name found in `info`, else the process name.
    std::string requester() const;

    bool operator==(const WakeRequest&) const = default;
};

} // namespace vantorel

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

// Lets through only the application history the open page still wants:
// each request is tagged with the group and a generation, and a delivery
// for another group, an older request, or a closed page is dropped.
// Main thread only, like the page that owns it.
class AppHistoryGate {
public:
    struct Ticket {
        std::string groupID;
        std::uint64_t generation = 0;
        bool operator==(const Ticket&) const = default;
    };

    // The page now shows this group; earlier tickets of other groups lapse.
    Ticket request(const std::string& groupID) {
        ++generation_;
        // A new visit: what was asked on an earlier visit of the same group,
        // before the user went elsewhere, is stale too.
        if (groupID_ != groupID) {
            delivered_ = 0;
            opened_ = generation_;
        }
        groupID_ = groupID;
        closed_ = false;
        return {groupID, generation_};
    }
    // True once per delivery that may be shown: same group, page open, and
    // not older than what was already shown (completions may arrive late).
    bool admit(const Ticket& ticket) {
        if (closed_ || !groupID_ || *groupID_ != ticket.groupID || ticket.generation < opened_ ||
            ticket.generation <= delivered_)
            return false;
        delivered_ = ticket.generation;
        return true;
    }
    // The page is gone: nothing more gets through.
    void close() {
        closed_ = true;
        groupID_.reset();
    }

private:
    std::optional<std::string> groupID_;
    std::uint64_t generation_ = 0;
    std::uint64_t delivered_ = 0;
    std::uint64_t opened_ = 0;
    bool closed_ = false;
};

} // namespace vantorel

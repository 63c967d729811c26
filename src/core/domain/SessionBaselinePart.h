#pragma once

#include <string>

namespace vantorel {

// One part of a session's baseline ("hardware", "unattributed-cpu",
// "unattributed-gpu-ane"); its key is its identity.
struct SessionBaselinePart {
    std::string key{};
    double share = 0;

    const std::string& id() const { return key; }
    bool operator==(const SessionBaselinePart&) const = default;

    template <class V, class Self>
    static void fields(V& v, Self& r) {
        v("key", r.key);
        v("share", r.share);
    }
};

} // namespace vantorel

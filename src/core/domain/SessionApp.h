#pragma once

#include <optional>
#include <string>

namespace vantorel {

// One of a session's top applications; its name is its identity.
struct SessionApp {
    std::string name{};
    std::optional<std::string> iconPath{};
    double share = 0; // of the session's energy, 0…1

    const std::string& id() const { return name; }
    bool operator==(const SessionApp&) const = default;

    template <class V, class Self>
    static void fields(V& v, Self& r) {
        v("name", r.name);
        v("iconPath", r.iconPath);
        v("share", r.share);
    }
};

} // namespace vantorel

#pragma once

#include <set>
#include <string>

#include "core/support/Preferences.h"

namespace vantorel {

// The application groups the user has hidden. Keeps no copy: every read goes
// to the preferences, so any number of stores over them agree.
class HiddenAppsStore {
public:
    static constexpr const char* key = "vantorel.excludedGroupKeys";

    explicit HiddenAppsStore(Preferences& defaults) : defaults_(defaults) {}

    // Empty when absent or not a list of texts.
    std::set<std::string> keys() const;
    bool contains(const std::string& groupID) const { return keys().contains(groupID); }
    // Writes the whole set back, also when nothing changed. Nothing in the
    // application hides a group, so true only keeps the key in the set.
    void setHidden(bool hidden, const std::string& groupID);

private:
    Preferences& defaults_;
};

} // namespace vantorel

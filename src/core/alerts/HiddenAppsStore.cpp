/*
 * Reads and writes the hidden group keys as a string list in the preferences, rebuilding a set on
 * each call.
 */
#include "core/alerts/HiddenAppsStore.h"

#include <vector>

namespace vantorel {

std::set<std::string> HiddenAppsStore::keys() const {
    const auto list = defaults_.getStringList(key);
    if (!list) return {};
    return {list->begin(), list->end()};
}

void HiddenAppsStore::setHidden(bool hidden, const std::string& groupID) {
    auto set = keys();
    if (!hidden) set.erase(groupID);
    else set.insert(groupID);
    // Written in the set's sorted order, with duplicates gone.
    defaults_.setStringList(key, std::vector<std::string>(set.begin(), set.end()));
}

} // namespace vantorel

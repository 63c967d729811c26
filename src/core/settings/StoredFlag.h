#pragma once

#include <functional>
#include <string>

#include "core/support/Observable.h"
#include "core/support/Preferences.h"

namespace vantorel {

// A Boolean preference held in memory and written through at every
// assignment. Observers hear only of real changes, but an equal assignment
// still writes the key, so it exists in the store afterwards.
class StoredFlag {
public:
    // A stored value that is not a Boolean reads as the default.
    StoredFlag(Preferences& defaults, std::string key, bool fallback);
    StoredFlag(const StoredFlag&) = delete;
    StoredFlag& operator=(const StoredFlag&) = delete;

    bool get() const { return value_.get(); }
    void set(bool value);
    void toggle() { set(!get()); }
    const std::string& key() const { return key_; }

    [[nodiscard]] Subscription subscribe(std::function<void(const bool&)> cb) const {
        return value_.subscribe(std::move(cb));
    }

private:
    Preferences& defaults_;
    std::string key_;
    mutable Observable<bool> value_;
};

} // namespace vantorel

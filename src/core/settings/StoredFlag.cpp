#include "core/settings/StoredFlag.h"

namespace vantorel {

StoredFlag::StoredFlag(Preferences& defaults, std::string key, bool fallback)
    : defaults_(defaults), key_(std::move(key)), value_(defaults.getBool(key_).value_or(fallback)) {}

void StoredFlag::set(bool value) {
    // Written before observers hear of it, so one that reads the store sees the new value.
    defaults_.setBool(key_, value);
    value_.set(value);
}

} // namespace vantorel

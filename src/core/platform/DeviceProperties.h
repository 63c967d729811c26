#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace vantorel {

// The properties of one device entry as a backend reports them: a number,
// text or truth value per key. Readers check each value's type themselves.
using DeviceProperty = std::variant<std::int64_t, double, std::string, bool>;
using DeviceProperties = std::map<std::string, DeviceProperty, std::less<>>;

} // namespace vantorel

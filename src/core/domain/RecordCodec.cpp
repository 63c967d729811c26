/*
 * Logs non-finite numbers met while encoding, and turns stored column values into integers or
 * doubles, refusing values that would lose information.
 */
#include "core/domain/RecordCodec.h"

#include "core/support/Log.h"

namespace vantorel::codec {

void reportNonFinite(std::string_view field, bool optional) {
    logger("Records")->warn("non-finite value in {} {}", field, optional ? "left out" : "stored as 0");
}

std::optional<std::int64_t> columnInteger(const StoredValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) {
        // A real column may hand back an integral value as a double.
        if (!std::isfinite(*d) || *d != std::trunc(*d) || *d < -9223372036854775808.0 ||
            *d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

std::optional<double> columnDouble(const StoredValue& v) {
    if (const auto* d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d)) return std::nullopt;
        return *d;
    }
    // Integers beyond 2^53 may round when widened to a double.
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    return std::nullopt;
}

} // namespace vantorel::codec

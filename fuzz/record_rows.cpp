// Stored rows and the JSON inside them: the input is a JSON object whose
// members become a row's columns, decoded as every stored record.
#include <string_view>

#include "core/domain/BatteryHealthSample.h"
#include "core/domain/ChargeSummary.h"
#include "core/domain/EnergyWindow.h"
#include "core/domain/PodPairSample.h"
#include "core/domain/QuitReceiptSample.h"
#include "core/domain/SessionSummary.h"
#include "core/domain/SleepBoundarySample.h"
#include "core/domain/SleepEpisode.h"
#include "core/domain/RecordCodec.h"
#include "core/domain/TTESample.h"
#include "core/support/Json.h"

using namespace vantorel;

namespace {
// Fold expressions: every record type is decoded from the row first, then each one from the JSON.
template <class... R>
void decodeAll(const StoredRow& row, const Json& json) {
    ((void)decodeRow<R>(row), ...);
    ((void)decodeJson<R>(json), ...);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Any input is first tried as both timestamp forms; only a JSON object goes on to the rows.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)Instant::parseColumn(text);
    (void)Instant::parseIdentifier(text);
    const auto json = parseJson(text);
    if (!json || !json->is_object()) return 0;
    StoredRow row;
    for (const auto& [name, value] : json->items()) {
        // Integers become 64-bit columns, other numbers doubles, strings text and null an empty
        // value. Booleans, arrays and objects are stored as their JSON text, e.g. true becomes
        // "true" and [1] becomes "[1]".
        if (value.is_number_integer()) row.set(name, value.get<std::int64_t>());
        else if (value.is_number()) row.set(name, value.get<double>());
        else if (value.is_string()) row.set(name, value.get<std::string>());
        else if (value.is_null()) row.set(name, std::monostate{});
        else row.set(name, value.dump());
    }
    // All nine stored record types are decoded from the same row and object.
    decodeAll<EnergyWindow, SessionSummary, ChargeSummary, SleepEpisode, TTESample, QuitReceiptSample,
              BatteryHealthSample, PodPairSample, SleepBoundarySample>(row, *json);
    return 0;
}

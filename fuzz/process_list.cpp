// A window's stored process list, read by both readers: where the fast one
// answers, the general one must give the very same list.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/domain/ProcessEnergy.h"
#include "core/domain/RecordCodec.h"
#include "core/support/Json.h"

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto fast = decodeFastColumn(text, static_cast<std::vector<ProcessEnergy>*>(nullptr));
    if (!fast) return 0; // not the plain form: the general reader alone decides
    std::optional<std::vector<ProcessEnergy>> general;
    if (const auto json = parseJson(text)) {
        try {
            general = codec::fromJson<std::vector<ProcessEnergy>>(*json);
        } catch (const DecodeError&) {
        }
    }
    if (!general || *general != *fast) std::abort();
    return 0;
}

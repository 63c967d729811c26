// Power-management log text, and journal JSON lines turned into log rows.
#include <string_view>

#include "core/platform/linux/JournalPowerLogSource.h"
#include "core/sensors/PowerLogParser.h"

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)PowerLogParser::episodes(text);
    (void)PowerLogParser::episodes(JournalPowerLogSource::rows(text));
    return 0;
}

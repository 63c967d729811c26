// A DRM client's fdinfo text.
#include <string_view>

#include "core/platform/linux/DrmFdinfo.h"

using namespace vantorel;

// The whole input is parsed as fdinfo text; the result is discarded, so only a crash or hang
// counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)DrmFdinfo::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

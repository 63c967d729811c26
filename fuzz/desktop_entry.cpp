// A desktop entry file.
#include <string_view>

#include "core/platform/linux/DesktopEntryFile.h"

using namespace vantorel;

// The same bytes go to the UTF-8 check and to the group parser, which runs whatever the check
// returns.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)DesktopEntryFile::isValidUtf8(text);
    (void)DesktopEntryFile::mainGroup(text);
    return 0;
}

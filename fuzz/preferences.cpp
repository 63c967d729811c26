// A preferences file as found at start; then one change and a write.
#include <algorithm>

#include "FuzzTree.h"
#include "core/support/Preferences.h"

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchTree tree;
    // Emptied on every input because flush() writes into the folder too.
    const auto& root = tree.reset();
    tree.write("preferences.json", std::string_view(reinterpret_cast<const char*>(data), size));
    FilePreferences prefs(root / "preferences.json");
    // Every key is read through every getter, so each stored value is also read as the wrong type.
    for (const char* key : {"floorEstimator.anchors", "floorRegression.byConfiguration",
                            "batteryProvider.lastRemainingMAh", "vantorel.db.recoveredAt", "vantorel.wirelessDevices"}) {
        (void)prefs.getJson(key);
        (void)prefs.getBytes(key);
        (void)prefs.getDouble(key);
        (void)prefs.getInstant(key);
        (void)prefs.getStringList(key);
    }
    // The new value is at most the first 64 input bytes; flush() then writes the file back over
    // the input.
    prefs.setString("fuzz", std::string_view(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 64)));
    prefs.flush();
    return 0;
}

#pragma once

namespace vantorel {

// Opens the desktop's power settings, where a charge limit is set: a fixed
// program from a known list, started detached without a shell.
struct PowerSettingsLauncher {
    // False when no known settings panel is installed or it failed to start.
    static bool open();
};

} // namespace vantorel

#pragma once

#include <string>
#include <vector>

namespace vantorel {

// Starts a desktop program with fixed arguments and does not wait for it:
// how the application opens the desktop's own settings pages and the browser.
class LinkLauncher {
public:
    virtual ~LinkLauncher() = default;
    // Whether an executable exists at this absolute path.
    virtual bool isInstalled(const std::string& program) const = 0;
    // Starts it (no shell, no PATH lookup); true when it was started.
    virtual bool launch(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

} // namespace vantorel

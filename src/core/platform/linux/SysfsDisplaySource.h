#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/DisplaySource.h"

namespace vantorel {

// Displays from sysfs: the backlight class for the panel (a brightness
// ratio, not a current) and the DRM connectors for everything else.
class SysfsDisplaySource final : public DisplaySource {
public:
    explicit SysfsDisplaySource(std::filesystem::path sysRoot = "/sys");

    std::optional<Backlight> backlight() override;
    bool isDisplayOn() override;
    int externalDisplayCount() override;

    struct Connector {
        std::string name;  // "card0-eDP-1"
        std::string type;  // "eDP", "HDMI-A"
        bool connected = false;
        bool enabled = false;
        bool dpmsOn = true;
    };
    std::vector<Connector> connectors() const;
    // Connector type of a DRM class entry name, or none for cards and render nodes.
    static std::optional<std::string> connectorType(const std::string& entryName);
    static bool isBuiltInType(const std::string& type);

private:
    std::optional<std::filesystem::path> preferredBacklight(Backlight* reading) const;
    std::filesystem::path root_;
};

} // namespace vantorel

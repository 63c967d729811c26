#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace vantorel::testing {

// A power-supply tree in a temporary directory that a test rewrites as the
// machine moves: <root>/class/power_supply/<supply>/<attribute>.
class ScriptedPowerSupplyTree {
public:
    ScriptedPowerSupplyTree() {
        char tmpl[] = "/tmp/vantorel-sysfs-XXXXXX";
        root_ = ::mkdtemp(tmpl);
    }
    ~ScriptedPowerSupplyTree() { std::filesystem::remove_all(root_); }
    ScriptedPowerSupplyTree(const ScriptedPowerSupplyTree&) = delete;
    ScriptedPowerSupplyTree& operator=(const ScriptedPowerSupplyTree&) = delete;

    void write(const std::string& rel, const std::string& text) {
        auto p = root_ / "class" / "power_supply" / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text << "\n";
    }
    // A value in the kernel's micro units (µV, µA, µW, µWh) from a figure in whole units.
    void micro(const std::string& rel, double value) {
        write(rel, std::to_string(static_cast<std::int64_t>(std::llround(value * 1e6))));
    }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

} // namespace vantorel::testing

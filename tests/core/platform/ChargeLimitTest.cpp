/*
 * Tests two Linux lookups against fake filesystems: whether a power-supply tree offers a charge
 * limit, and which settings program to run for a desktop. ChargeLimitAvailability is checked
 * against scripted sysfs-style files. PowerSettingsCommand is checked against a temporary "/" that
 * holds stub programs. Each case builds a fresh tree or root, calls the static function once and
 * compares the result with the table, and the case's label goes into any failure message.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../ScriptedPowerSupplyTree.h"
#include "core/platform/linux/ChargeLimitAvailability.h"
#include "core/platform/linux/PowerSettingsCommand.h"

using namespace vantorel;
using vantorel::testing::ScriptedPowerSupplyTree;

// A threshold counts only when it sits on a Battery-type supply whose scope is not Device and its
// text is a number. The last case shows that an empty tree is unsupported rather than an error.
TEST(ChargeLimitAvailability, OnlyASystemBatteryWithAThreshold) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        bool supported;
    } cases[] = {
        {"battery with a threshold", {{"BAT0/type", "Battery"}, {"BAT0/charge_control_end_threshold", "80"}}, true},
        {"battery without one", {{"BAT0/type", "Battery"}, {"BAT0/capacity", "71"}}, false},
        {"a threshold that is not a number", {{"BAT0/type", "Battery"}, {"BAT0/charge_control_end_threshold", "x"}},
         false},
        {"a peripheral's threshold does not count",
         {{"hid-mouse/type", "Battery"}, {"hid-mouse/scope", "Device"},
          {"hid-mouse/charge_control_end_threshold", "90"}},
         false},
        {"an adapter is no battery", {{"AC/type", "Mains"}, {"AC/charge_control_end_threshold", "80"}}, false},
        {"the second battery has it",
         {{"BAT0/type", "Battery"}, {"BAT1/type", "Battery"}, {"BAT1/charge_control_end_threshold", "100"}}, true},
        {"no power supplies", {}, false},
    };
    // A new tree per case keeps one case's files from showing up in the next.
    for (const auto& c : cases) {
        ScriptedPowerSupplyTree tree;
        for (const auto& [path, text] : c.files) tree.write(path, text);
        EXPECT_EQ(ChargeLimitAvailability::isSupportedIn(tree.root()), c.supported) << c.what;
    }
}

namespace {

// A fake "/" holding the named programs, executable or not.
class BinRoot {
public:
    BinRoot() {
        // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array and not
        // a string literal.
        char tmpl[] = "/tmp/vantorel-bin-XXXXXX";
        root_ = ::mkdtemp(tmpl);
    }
    // Removes every program installed under the fake root when the object leaves scope.
    ~BinRoot() { std::filesystem::remove_all(root_); }
    void install(const std::string& program, bool executable = true) {
        // relative_path drops the leading "/", so "/usr/bin/x" lands under root_; appending an
        // absolute path with operator/ would replace root_ entirely.
        const auto path = root_ / std::filesystem::path(program).relative_path();
        std::filesystem::create_directories(path.parent_path());
        // Only the file's presence and mode bits matter to the lookup; the script body just fails
        // if it is ever run.
        std::ofstream(path) << "#!/bin/false\n";
        ::chmod(path.c_str(), executable ? 0755 : 0644);
    }
    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
};

} // namespace

// A desktop name that matches picks its own panel, with its fixed argument. Otherwise the first
// installed program from the known list is used. A desktop string such as "../../tmp/evil" is only
// compared and never joined into a path, so it still yields the GNOME panel.
TEST(PowerSettingsCommand, FixedProgramsChosenByDesktop) {
    const std::string gnome = "/usr/bin/gnome-control-center";
    const std::string kde = "/usr/bin/systemsettings";
    const struct {
        const char* what;
        std::vector<std::string> installed;
        std::string desktop;
        std::optional<PowerSettingsCommand> command;
    } cases[] = {
        {"GNOME panel", {gnome, kde}, "ubuntu:GNOME", PowerSettingsCommand{gnome, {"power"}}},
        {"KDE panel first on KDE", {gnome, kde}, "KDE", PowerSettingsCommand{kde, {"kcm_powerdevilprofilesconfig"}}},
        {"an unknown desktop takes the first installed", {kde}, "sway", PowerSettingsCommand{kde,
                                                                                             {"kcm_powerdevilprofilesconfig"}}},
        {"the desktop's panel missing", {gnome}, "KDE", PowerSettingsCommand{gnome, {"power"}}},
        {"nothing installed", {}, "GNOME", std::nullopt},
        {"the desktop's name is not a path", {gnome}, "../../tmp/evil", PowerSettingsCommand{gnome, {"power"}}},
    };
    for (const auto& c : cases) {
        BinRoot root;
        for (const auto& p : c.installed) root.install(p);
        // Each case gets its own root, so programs installed for one case are gone before the
        // next.
        EXPECT_EQ(PowerSettingsCommand::find(c.desktop, root.path()), c.command) << c.what;
    }
    // A program that is present but not executable (mode 0644) is treated as missing, so find
    // gives nothing.
    BinRoot notExecutable;
    notExecutable.install(gnome, false);
    EXPECT_EQ(PowerSettingsCommand::find("GNOME", notExecutable.path()), std::nullopt);
}

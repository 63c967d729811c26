#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// Starting the program at login through an XDG autostart entry,
// <autostart>/vantorel.desktop, that runs this executable by its absolute
// path. The entry counts as on only when it is ours, is not hidden and names
// this executable; switching off removes only an entry of ours. Nothing is
// kept here: every call looks at the file again.
class LaunchAtLogin {
public:
    static constexpr std::string_view fileName = "vantorel.desktop";
    // Marks an entry this program wrote.
    static constexpr std::string_view ownerKey = "X-Vantorel-Autostart";

    LaunchAtLogin(std::filesystem::path autostartDirectory, std::filesystem::path executable);

    // $XDG_CONFIG_HOME/autostart when that is an absolute path, else
    // $HOME/.config/autostart; none without either.
    static std::optional<std::filesystem::path> autostartDirectory(const char* xdgConfigHome, const char* home);

    // This process's executable (installedExecutable of /proc/self/exe)
    // under the user's autostart folder; none when either cannot be found.
    static std::optional<LaunchAtLogin> forThisProgram();

    // The path that starts this program again, from a process's exe link:
    // the file it runs, or, when an upgrade replaced that file while it ran
    // (the kernel then names it "<path> (deleted)"), the file installed at
    // the same path. Never the deleted one: none when nothing runnable is
    // there.
    static std::optional<std::filesystem::path> installedExecutable(const std::filesystem::path& exeLink);

    std::filesystem::path file() const { return directory_ / fileName; }
    const std::filesystem::path& executable() const { return executable_; }
    bool isEnabled() const;
    // Writes the entry atomically (a temporary file renamed over it); false
    // when it could not be written, and then the old file is left as it was.
    bool enable();
    // False when an entry of ours is still there afterwards.
    bool disable();

    // One argument of an Exec line: quoted when it holds a reserved
    // character, with ", `, $ and \ escaped inside the quotes, and % doubled.
    static std::string quoteArgument(std::string_view argument);
    // A desktop-entry string value: \, newline, tab and return escaped, a
    // leading space as \s.
    static std::string escapeValue(std::string_view value);
    static std::string unescapeValue(std::string_view value);
    // The first argument of an Exec value, unquoted; none when malformed.
    static std::optional<std::string> execProgram(std::string_view execValue);

    static std::string entryText(const std::filesystem::path& executable);

private:
    std::filesystem::path directory_;
    std::filesystem::path executable_;
};

} // namespace vantorel

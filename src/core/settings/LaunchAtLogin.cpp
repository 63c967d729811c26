/*
 * Turns login autostart on or off by managing a desktop-entry file in the user's autostart
 * directory. enable writes the entry to a temporary file and renames it into place. isEnabled
 * reads the file back, requires the owner key, and parses the program out of Exec to compare it
 * with this executable. disable removes only an entry that carries the owner key. quoteArgument
 * and escapeValue build the Exec value, and unescapeValue and execProgram undo them in the reverse
 * order.
 */
#include "core/settings/LaunchAtLogin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace vantorel {

namespace {

// Any of these characters in an argument forces quoting; an unquoted program found in Exec may
// contain none of them.
constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";

// The keys of the [Desktop Entry] group, values unescaped.
std::optional<std::map<std::string, std::string>> readEntry(const std::filesystem::path& file) {
    // Binary mode leaves "\r" in place, so it is stripped by hand and CRLF files parse the same as
    // LF files.
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::map<std::string, std::string> keys;
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Only the exact "[Desktop Entry]" header opens the group; keys under any other group
            // are skipped.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        auto key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        auto value = line.substr(eq + 1);
        const auto start = value.find_first_not_of(' ');
        value = start == std::string::npos ? "" : value.substr(start);
        // emplace keeps the first value when a key repeats.
        keys.emplace(std::move(key), LaunchAtLogin::unescapeValue(value));
    }
    return keys;
}

bool isOurs(const std::map<std::string, std::string>& keys) {
    const auto it = keys.find(std::string(LaunchAtLogin::ownerKey));
    // The owner key must be exactly "true"; "True" or "1" does not make the entry ours.
    return it != keys.end() && it->second == "true";
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // write may accept only part of the text, so the loop continues from the offset; EINTR
        // retries the same write.
        const auto n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

LaunchAtLogin::LaunchAtLogin(std::filesystem::path autostartDirectory, std::filesystem::path executable)
    : directory_(std::move(autostartDirectory)), executable_(std::move(executable)) {}

std::optional<std::filesystem::path> LaunchAtLogin::autostartDirectory(const char* xdgConfigHome, const char* home) {
    // An empty or relative XDG_CONFIG_HOME is ignored and HOME is used instead; when both fail
    // there is no directory.
    if (xdgConfigHome && *xdgConfigHome && std::filesystem::path(xdgConfigHome).is_absolute())
        return std::filesystem::path(xdgConfigHome) / "autostart";
    if (home && *home && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / ".config" / "autostart";
    return std::nullopt;
}

std::optional<LaunchAtLogin> LaunchAtLogin::forThisProgram() {
    const auto directory = autostartDirectory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    const auto executable = installedExecutable("/proc/self/exe");
    if (!directory || !executable) return std::nullopt;
    return LaunchAtLogin(*directory, *executable);
}

std::optional<std::filesystem::path> LaunchAtLogin::installedExecutable(const std::filesystem::path& exeLink) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(exeLink, ec);
    if (ec || !target.is_absolute()) return std::nullopt;
    constexpr std::string_view deleted = " (deleted)";
    const std::string named = target.string();
    // A replaced or removed binary shows in the link target with " (deleted)" appended.
    if (!named.ends_with(deleted)) return target;
    // A file whose own name ends so, still the one running?
    struct stat running {};
    struct stat there {};
    // A matching device and inode prove the target with its literal suffix is the running file.
    if (::stat(exeLink.c_str(), &running) == 0 && ::stat(target.c_str(), &there) == 0 &&
        running.st_dev == there.st_dev && running.st_ino == there.st_ino)
        return target;
    const std::filesystem::path installed = named.substr(0, named.size() - deleted.size());
    // The path without the suffix is returned only if it is a regular executable file, typically
    // the newly installed binary.
    if (!std::filesystem::is_regular_file(installed, ec) || ::access(installed.c_str(), X_OK) != 0) return std::nullopt;
    return installed;
}

std::string LaunchAtLogin::quoteArgument(std::string_view argument) {
    std::string out;
    // "/opt/my app/v" has a space and becomes "\"/opt/my app/v\""; "/usr/bin/v" stays bare.
    const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string_view::npos;
    if (quote) out += '"';
    for (const char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        // Percent is doubled whether quoted or not, because a single "%" would start a field code.
        if (c == '%') out += '%';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

std::string LaunchAtLogin::escapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == ' ' && i == 0) out += "\\s";
        else out += c;
    }
    return out;
}

std::string LaunchAtLogin::unescapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A trailing lone backslash is kept literally.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const char next = value[++i];
        switch (next) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            // Unknown escapes keep both characters, so "\$" survives for execProgram to unquote.
            out += '\\';
            out += next;
        }
    }
    return out;
}

// Returns only the first argument and rejects field codes, unknown escapes, an unterminated quote,
// reserved characters outside quotes, and text right after the closing quote.
std::optional<std::string> LaunchAtLogin::execProgram(std::string_view exec) {
    std::string out;
    std::size_t i = 0;
    while (i < exec.size() && exec[i] == ' ') ++i;
    if (i == exec.size()) return std::nullopt;
    auto percent = [&](std::size_t& at) -> bool {
        // Only "%%" may stand in the program; field codes do not.
        if (at + 1 < exec.size() && exec[at + 1] == '%') {
            out += '%';
            at += 2;
            return true;
        }
        return false;
    };
    if (exec[i] == '"') {
        ++i;
        while (i < exec.size() && exec[i] != '"') {
            if (exec[i] == '\\') {
                if (i + 1 >= exec.size()) return std::nullopt;
                const char next = exec[i + 1];
                if (next != '"' && next != '`' && next != '$' && next != '\\') return std::nullopt;
                out += next;
                i += 2;
            } else if (exec[i] == '%') {
                if (!percent(i)) return std::nullopt;
            } else {
                out += exec[i++];
            }
        }
        if (i == exec.size()) return std::nullopt; // unterminated
        ++i;
        // A space after the closing quote is required before any arguments.
        if (i < exec.size() && exec[i] != ' ') return std::nullopt;
        return out;
    }
    while (i < exec.size() && exec[i] != ' ') {
        if (reserved.find(exec[i]) != std::string_view::npos) return std::nullopt;
        if (exec[i] == '%') {
            if (!percent(i)) return std::nullopt;
        } else {
            out += exec[i++];
        }
    }
    return out;
}

std::string LaunchAtLogin::entryText(const std::filesystem::path& executable) {
    std::ostringstream s;
    s << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Name=Vantorel\n"
      << "Comment=Measures where the laptop's power goes\n"
      << "Exec=" << escapeValue(quoteArgument(executable.string())) << "\n"
      << "Icon=vantorel\n"
      << "Terminal=false\n"
      << "NoDisplay=true\n"
      << "X-GNOME-Autostart-enabled=true\n"
      << ownerKey << "=true\n";
    return s.str();
}

bool LaunchAtLogin::isEnabled() const {
    const auto keys = readEntry(file());
    if (!keys || !isOurs(*keys)) return false;
    if (const auto hidden = keys->find("Hidden"); hidden != keys->end() && hidden->second == "true") return false;
    if (const auto gnome = keys->find("X-GNOME-Autostart-enabled"); gnome != keys->end() && gnome->second == "false")
        return false;
    const auto exec = keys->find("Exec");
    if (exec == keys->end()) return false;
    const auto program = execProgram(exec->second);
    // Comparing the exact path means an entry left by a program at another path reads as disabled.
    return program && *program == executable_.string();
}

bool LaunchAtLogin::enable() {
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) return false;
    auto temp = (directory_ / ".vantorel.desktop.XXXXXX").string();
    // mkstemp creates the file with mode 0600; the fchmod below widens it to 0644.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // fsync before rename means a crash leaves either the old entry or the complete new one.
    const bool written = writeAll(fd, entryText(executable_)) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // rename replaces any existing file, whether or not it carries the owner key.
    if (!written || !closed || std::rename(temp.c_str(), file().c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool LaunchAtLogin::disable() {
    const auto keys = readEntry(file());
    // A missing or unreadable file also returns true.
    if (!keys || !isOurs(*keys)) return true; // someone else's entry stays
    std::error_code ec;
    std::filesystem::remove(file(), ec);
    return !ec;
}

} // namespace vantorel

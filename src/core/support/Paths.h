#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantorel {

// Where the application keeps its files, after the XDG base directories.
struct Paths {
    static std::filesystem::path home();
    static std::filesystem::path dataDir();    // $XDG_DATA_HOME/Vantorel (~/.local/share/Vantorel)
    static std::filesystem::path configDir();  // $XDG_CONFIG_HOME/Vantorel (~/.config/Vantorel)
    // $XDG_RUNTIME_DIR, else privateRuntimeDir(/tmp/vantorel-<uid>, <cache>/Vantorel).
    static std::filesystem::path runtimeDir();
    // The runtime folder without XDG_RUNTIME_DIR: `shared` (made 0700 when
    // missing) while it is ours, a real folder owned by this user that nobody
    // else may enter; otherwise, since anyone may have made or replaced it,
    // `fallback`, made private.
    static std::filesystem::path privateRuntimeDir(const std::filesystem::path& shared,
                                                   const std::filesystem::path& fallback);
    static std::filesystem::path storeFile() { return dataDir() / "vantorel.sqlite"; }
    static std::filesystem::path preferencesFile() { return configDir() / "preferences.json"; }
};

// One instance per user: an exclusive lock on a file in the runtime folder,
// held for the life of the object and released by the kernel if the process dies.
class InstanceLock {
public:
    // No value when another instance holds the lock or the file cannot be
    // made; `why`, when given, then says which, in words for the user.
    static std::optional<InstanceLock> acquire(const std::filesystem::path& file, std::string* why = nullptr);
    InstanceLock(InstanceLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    InstanceLock& operator=(InstanceLock&&) = delete;
    InstanceLock(const InstanceLock&) = delete;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace vantorel

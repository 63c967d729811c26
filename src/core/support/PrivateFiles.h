#pragma once

#include <filesystem>

namespace vantorel {

// Folders and files that hold this user's data and nobody else's: folders
// 0700, files 0600, whatever the umask. Only what this user owns is changed,
// and a symbolic link is never followed.
struct PrivateFiles {
    // Makes the folder, and each missing folder above it, 0700; an existing
    // folder loses every access of group and others. False when no folder
    // is there afterwards.
    static bool folder(const std::filesystem::path& folder);
    // Makes the file empty and 0600 when it is missing; an existing one
    // loses every access of group and others.
    static void file(const std::filesystem::path& file);
    // An existing regular file or folder loses every access of group and
    // others; a missing one is left missing.
    static void narrow(const std::filesystem::path& path);
};

} // namespace vantorel

/*
 * Makes a private copy of a recorded directory tree under the system temporary directory and
 * deletes it when the object is destroyed. The directory name combines the process id with a
 * counter shared by all instances, so parallel test processes and several copies in one process
 * each get their own tree. Tests can then overwrite files with write, or raise a process's CPU
 * time in a copied /proc stat file with addTicks, without touching the recorded fixture.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// A private, writable copy of a recorded tree, removed at the end of the test.
class TreeCopy {
public:
    explicit TreeCopy(const std::string& fixture) {
        static std::atomic<int> counter{0};
        root_ = std::filesystem::temp_directory_path() /
                ("vantorel-tree-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Clears anything already at this name, such as a tree left behind by an earlier process
        // that had the same pid.
        std::filesystem::remove_all(root_);
        std::filesystem::copy(std::string(VANTOREL_FIXTURES) + "/" + fixture, root_,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    }
    ~TreeCopy() { std::filesystem::remove_all(root_); }
    const std::filesystem::path& path() const { return root_; }
    void write(const std::string& relative, const std::string& content) const {
        std::filesystem::create_directories((root_ / relative).parent_path());
        // Creates any missing parent directories first, then replaces the whole file with the new
        // content.
        std::ofstream(root_ / relative, std::ios::trunc) << content;
    }
    // Adds `ticks` to the utime field (14) of a recorded /proc/<pid>/stat.
    void addTicks(int pid, std::uint64_t ticks) const {
        std::ifstream in(root_ / std::to_string(pid) / "stat");
        std::string line((std::istreambuf_iterator<char>(in)), {});
        // The last ')' is used because the command name inside the parentheses may itself contain
        // spaces or ')'. Everything after ") " is split on whitespace.
        const auto close = line.rfind(')');
        std::istringstream fields(line.substr(close + 2));
        std::vector<std::string> f;
        for (std::string t; fields >> t;) f.push_back(t);
        // The split starts at field 3 (the state), so f[0] is field 3 and f[11] is field 14. For
        // example, a value of 250 with ticks 10 becomes 260.
        f[11] = std::to_string(std::stoull(f[11]) + ticks);
        // The pid and the parenthesised name are kept exactly as recorded, and the fields are
        // joined back with single spaces.
        std::string out = line.substr(0, close + 1);
        for (const auto& t : f) out += " " + t;
        write(std::to_string(pid) + "/stat", out + "\n");
    }

private:
    std::filesystem::path root_;
};

#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

// A private, writable copy of a recorded tree, removed at the end of the test.
class TreeCopy {
public:
    explicit TreeCopy(const std::string& fixture) {
        static std::atomic<int> counter{0};
        root_ = std::filesystem::temp_directory_path() /
                ("vantorel-tree-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(root_);
        std::filesystem::copy(std::string(VANTOREL_FIXTURES) + "/" + fixture, root_,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    }
    ~TreeCopy() { std::filesystem::remove_all(root_); }
    const std::filesystem::path& path() const { return root_; }
    void write(const std::string& relative, const std::string& content) const {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::trunc) << content;
    }

private:
    std::filesystem::path root_;
};

/*
 * Helpers for tests that need real files. ScratchDir gives each test its own temporary folder,
 * readFile and writeFile move whole files as bytes, and fixture loads files from the store fixture
 * folder. PrintTo lets gtest show SqlValue in failure messages.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "core/store/AppDatabase.h"
#include "core/store/Connection.h"

namespace vantorel::test {

// A fresh folder per test, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("vantorel-store-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // Clears anything left by an earlier run that had the same process id.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

inline std::string fixture(const std::string& name) {
    return readFile(std::filesystem::path(VANTOREL_FIXTURES) / "store" / name);
}

// Builds a file from hand-written SQL, as an older version left it.
inline void buildFileFromSql(const std::filesystem::path& file, const std::string& sql) {
    auto db = Connection::open(file, 1000);
    db.execute(sql);
}

} // namespace vantorel::test

namespace vantorel {
// Checks null, integer, real and text in that order and prints anything else as blob. It sits in
// namespace vantorel so that gtest can find it by argument-dependent lookup.
inline void PrintTo(const SqlValue& v, std::ostream* os) {
    if (v.isNull()) *os << "NULL";
    else if (v.integer()) *os << "int " << *v.integer();
    else if (v.real()) *os << "real " << *v.real();
    else if (v.text()) *os << "'" << *v.text() << "'";
    else *os << "blob";
}
} // namespace vantorel

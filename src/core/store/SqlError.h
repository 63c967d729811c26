#pragma once

#include <stdexcept>
#include <string>

namespace vantorel {

// What a failure says about the store file, which decides whether opening
// may set the file aside.
enum class SqlFailureKind {
    Damaged,       // not a database, or corrupt: the file itself is bad
    Environment,   // busy, locked, read-only, full, cannot open, I/O: the file may be fine
    Other,         // constraint, misuse, schema or decoding errors
};

// A failed SQLite call, with its result codes and message.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, int extendedCode, const std::string& message);
    // A failure of our own (decoding, a broken invariant), not of SQLite.
    explicit SqlError(const std::string& message);

    int code() const { return code_; }                 // primary result code, 0 when ours
    int extendedCode() const { return extendedCode_; }
    SqlFailureKind kind() const { return classify(code_); }

    static SqlFailureKind classify(int primaryCode);

private:
    int code_ = 0;
    int extendedCode_ = 0;
};

} // namespace vantorel

#pragma once

#include <string>
#include <utility>

namespace vantorel {

// What a store writer did. Writers log their failures and carry on; the
// status lets a caller (or a test) tell success from failure all the same.
class [[nodiscard]] WriteStatus {
public:
    static WriteStatus success() { return WriteStatus(true, {}); }
    static WriteStatus failure(std::string error) { return WriteStatus(false, std::move(error)); }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    WriteStatus(bool ok, std::string error) : ok_(ok), error_(std::move(error)) {}
    bool ok_;
    std::string error_;
};

} // namespace vantorel

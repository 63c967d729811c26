#pragma once

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "core/store/WriteStatus.h"
#include "core/support/Log.h"

namespace vantorel {

// How store operations report failures: a debug line on standard output, or
// an error in the store's log. Neither reaches the user.
struct StoreReport {
    // "<text> <error>" on standard output, in one write.
    static void print(std::string_view text, std::string_view error, std::string_view separator = " ") {
        const std::string line = std::string(text) + std::string(separator) + std::string(error) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    // "<what> failed: <error>" in the "AppDatabase" log.
    static void log(std::string_view what, std::string_view error) {
        logger("AppDatabase")->error("{} failed: {}", what, error);
    }
    // The text of a caught exception.
    static std::string errorText(std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            return x.what();
        } catch (...) {
            return "unknown error";
        }
    }
    // Runs a write; a failure is handed to `report` with its text and returned.
    template <class Body, class Report>
    static WriteStatus guardedWrite(Body&& body, Report&& report) {
        try {
            body();
            return WriteStatus::success();
        } catch (...) {
            const auto e = errorText(std::current_exception());
            report(e);
            return WriteStatus::failure(e);
        }
    }
};

} // namespace vantorel

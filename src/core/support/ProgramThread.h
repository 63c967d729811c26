#pragma once

#include <thread>
#include <utility>

#include "core/support/AlternateSignalStack.h"

namespace vantorel {

// How the program starts a thread: every thread of ours runs with its own
// alternate signal stack, so that a stack overflow on it still leaves a
// crash report. Start no thread any other way.
struct ProgramThread {
    template <class Body>
    static std::thread start(Body&& body) {
        return std::thread([body = std::forward<Body>(body)]() mutable {
            const AlternateSignalStack stack;
            body();
        });
    }
};

} // namespace vantorel

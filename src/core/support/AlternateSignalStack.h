#pragma once

#include <cstddef>

namespace vantorel {

// A stack of its own for the signal handlers of the calling thread, so that
// a crash handler still runs when the thread has overflowed its stack. Each
// thread needs its own: the kernel keeps one per thread. Held for as long as
// the object lives; a thread that already has one keeps that one.
class AlternateSignalStack {
public:
    static constexpr std::size_t size = 64 * 1024;

    AlternateSignalStack();
    ~AlternateSignalStack();
    AlternateSignalStack(const AlternateSignalStack&) = delete;
    AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

    // Whether this object put a stack in place (false when one was there).
    bool installed() const { return memory_ != nullptr; }

private:
    void* memory_ = nullptr;
    std::size_t mapped_ = 0;
};

} // namespace vantorel

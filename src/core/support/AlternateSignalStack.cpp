/*
 * The constructor installs a separately mapped signal stack with a guard page for the calling
 * thread, and the destructor removes it; a stack already in place is left untouched.
 */
#include "core/support/AlternateSignalStack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vantorel {

AlternateSignalStack::AlternateSignalStack() {
    stack_t current{};
    // An enabled stack or a failed query leaves memory_ null, so installed() is false and the
    // destructor does nothing.
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    // A guard page below, so a handler that overflows this stack faults
    // instead of writing over whatever lies beneath.
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // With 4096-byte pages this maps 65536 + 4096 bytes; mprotect turns the lowest page into the
    // guard.
    const std::size_t mapped = size + page;
    void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    ::mprotect(memory, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(memory, mapped);
        return;
    }
    memory_ = memory;
    mapped_ = mapped;
}

AlternateSignalStack::~AlternateSignalStack() {
    if (!memory_) return;
    stack_t off{};
    // The stack is disabled before unmapping, so no signal lands on freed memory. This acts on the
    // calling thread, so the object must be destroyed on the thread that built it.
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    ::munmap(memory_, mapped_);
}

} // namespace vantorel

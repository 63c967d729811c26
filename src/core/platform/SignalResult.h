#pragma once

namespace vantorel {

// What came of asking processes to end.
enum class SignalResult {
    sent,    // at least one process was signalled
    refused, // a process is there but may not be signalled: another user's, the session's, our own
    gone,    // none of them is still the process that was sampled
};

// Of two answers for one request: a signal sent wins over a refusal, a
// refusal over processes that are gone.
constexpr SignalResult combine(SignalResult a, SignalResult b) {
    if (a == SignalResult::sent || b == SignalResult::sent) return SignalResult::sent;
    if (a == SignalResult::refused || b == SignalResult::refused) return SignalResult::refused;
    return SignalResult::gone;
}

} // namespace vantorel

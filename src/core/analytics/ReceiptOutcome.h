#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vantorel {

// Sent verbatim as a parameter value: what a quit receipt could tell.
enum class ReceiptOutcome { measured, inconclusive };

inline constexpr std::array<ReceiptOutcome, 2> allReceiptOutcomes{
    ReceiptOutcome::measured, ReceiptOutcome::inconclusive};

constexpr std::string_view rawValue(ReceiptOutcome value) {
    switch (value) {
    case ReceiptOutcome::measured: return "measured";
    case ReceiptOutcome::inconclusive: return "inconclusive";
    }
    return "";
}

// Only the exact raw values name a case.
constexpr std::optional<ReceiptOutcome> receiptOutcomeFromRaw(std::string_view raw) {
    for (auto value : allReceiptOutcomes)
        if (rawValue(value) == raw) return value;
    return std::nullopt;
}

} // namespace vantorel

#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vantorel {

// Sent verbatim as a parameter value: the popover card (recommendation or notice) that was shown.
enum class CardKind { quitApp, spreadOut, unplugDevice, nothingToDo, untrusted, stillMeasuring, slept, fact, adapterShort };

inline constexpr std::array<CardKind, 9> allCardKinds{
    CardKind::quitApp, CardKind::spreadOut, CardKind::unplugDevice, CardKind::nothingToDo, CardKind::untrusted, CardKind::stillMeasuring, CardKind::slept, CardKind::fact, CardKind::adapterShort};

constexpr std::string_view rawValue(CardKind value) {
    switch (value) {
    case CardKind::quitApp: return "quitApp";
    case CardKind::spreadOut: return "spreadOut";
    case CardKind::unplugDevice: return "unplugDevice";
    case CardKind::nothingToDo: return "nothingToDo";
    case CardKind::untrusted: return "untrusted";
    case CardKind::stillMeasuring: return "stillMeasuring";
    case CardKind::slept: return "slept";
    case CardKind::fact: return "fact";
    case CardKind::adapterShort: return "adapterShort";
    }
    return "";
}

// Only the exact raw values name a case.
constexpr std::optional<CardKind> cardKindFromRaw(std::string_view raw) {
    for (auto value : allCardKinds)
        if (rawValue(value) == raw) return value;
    return std::nullopt;
}

} // namespace vantorel

#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vantorel {

// Ordinary text order: Unicode scalar values after canonical composition,
// so it is case-sensitive ("Z" before "a") and "é" equals "e\u0301".
int compareText(std::string_view a, std::string_view b);

// The element at index, or nothing; never traps (negative, at or past the end).
template <class Container>
auto safeAt(const Container& c, std::ptrdiff_t index) -> std::optional<typename Container::value_type> {
    if (index < 0 || static_cast<std::size_t>(index) >= std::size(c)) return std::nullopt;
    return *std::next(std::begin(c), index);
}

// The one order of every consumer list that shows the largest first: larger
// value first, then smaller name, then smaller identity.
template <class Container, class Value, class Name, class Id>
auto sortedDescending(const Container& c, Value value, Name name, Id id) {
    using T = typename Container::value_type;
    std::vector<T> out(std::begin(c), std::end(c));
    std::stable_sort(out.begin(), out.end(), [&](const T& a, const T& b) {
        const auto va = value(a), vb = value(b);
        if (va != vb) return va > vb;
        if (const int n = compareText(name(a), name(b)); n != 0) return n < 0;
        return compareText(id(a), id(b)) < 0;
    });
    return out;
}

} // namespace vantorel

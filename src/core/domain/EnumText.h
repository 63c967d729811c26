#pragma once

#include <optional>
#include <string_view>

namespace vantorel {

// The stored text of an enumeration: specialise with
//   static std::string_view toText(E);
//   static std::optional<E> fromText(std::string_view);  // exact, case-sensitive
template <class E>
struct EnumText;

template <class E>
concept TextEnum = requires(E e, std::string_view s) {
    { EnumText<E>::toText(e) } -> std::convertible_to<std::string_view>;
    { EnumText<E>::fromText(s) } -> std::same_as<std::optional<E>>;
};

} // namespace vantorel

#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// A 128-bit identifier; random ones are version 4.
class Uuid {
public:
    constexpr Uuid() = default;
    static Uuid random();
    // "8-4-4-4-12" hex text, either case.
    static std::optional<Uuid> parse(std::string_view text);

    // Upper-case "8-4-4-4-12" text.
    std::string text() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    friend auto operator<=>(const Uuid&, const Uuid&) = default;
    friend bool operator==(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace vantorel

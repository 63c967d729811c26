/*
 * Makes 128-bit identifiers from a shared random engine, and parses and prints the dashed hex
 * form; bytes are kept in text order, so text() of parse(s) gives s upper-cased.
 */
#include "core/support/Uuid.h"

#include <mutex>
#include <random>

namespace vantorel {

Uuid Uuid::random() {
    // The engine is shared by every caller and seeded once; the mutex serializes draws, since
    // calling mt19937_64 from several threads at once is a data race.
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    Uuid u;
    {
        std::lock_guard lock(mutex);
        const std::uint64_t a = engine();
        const std::uint64_t b = engine();
        for (int i = 0; i < 8; ++i) {
            u.bytes_[i] = static_cast<std::uint8_t>(a >> (8 * i));
            u.bytes_[8 + i] = static_cast<std::uint8_t>(b >> (8 * i));
        }
    }
    // Sets the version nibble of byte 6 to 4 and the top two bits of byte 8 to 10, the RFC 4122
    // variant; the other 122 bits stay random.
    u.bytes_[6] = static_cast<std::uint8_t>((u.bytes_[6] & 0x0F) | 0x40);
    u.bytes_[8] = static_cast<std::uint8_t>((u.bytes_[8] & 0x3F) | 0x80);
    return u;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid u;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = nibble(text[i]);
        const int lo = i + 1 < text.size() ? nibble(text[i + 1]) : -1;
        // Rejecting a pair whose second character falls on a dash position keeps the groups at
        // 8-4-4-4-12; 36 characters less four dashes leave 32 digits, exactly 16 bytes.
        if (hi < 0 || lo < 0 || i + 1 == 8 || i + 1 == 13 || i + 1 == 18 || i + 1 == 23) return std::nullopt;
        u.bytes_[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return byte == 16 ? std::optional<Uuid>(u) : std::nullopt;
}

std::string Uuid::text() const {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[bytes_[i] >> 4]);
        out.push_back(hex[bytes_[i] & 0x0F]);
    }
    return out;
}

} // namespace vantorel

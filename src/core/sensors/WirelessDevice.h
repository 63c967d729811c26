#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/Instant.h"
#include "core/support/Json.h"

namespace vantorel {

// One accessory's battery reading.
struct WirelessDevice {
    // Device class, stored as its case name.
    class Kind {
    public:
        enum Value {
            mouse,
            keyboard,
            trackpad,
            headphonesOverEar,
            earbuds,
            chargingCase,
            headphones,
            phone,
            tablet,
            watch,
            other,
        };
        constexpr Kind(Value v = other) : value_(v) {}
        constexpr Value value() const { return value_; }

        std::string_view rawValue() const;
        static std::optional<Kind> fromRawValue(std::string_view raw);

        // Name of the symbol image that stands for the device.
        std::string_view symbol() const;
        bool isInputDevice() const;
        bool canShareOverWiFi() const;

        // Kinds from a name, for registry devices, battery-service readings,
        // earbud advertisements and devices known only by name.
        static Kind hid(std::string_view name);
        static Kind gatt(std::string_view name);
        static Kind audio(std::string_view name);
        static Kind connected(std::string_view name);

        friend constexpr bool operator==(Kind a, Kind b) { return a.value_ == b.value_; }

    private:
        Value value_;
    };

    std::string id;
    std::string name;
    std::optional<std::string> model;
    std::int64_t percent = 0;
    std::optional<std::int64_t> caseLevel;
    bool isCharging = false;
    bool isCaseOnly = false;
    std::optional<Instant> measuredAt;
    Kind kind = Kind::other;

    bool operator==(const WirelessDevice&) const = default;
};

// The stored form: measuredAt in seconds since 2001-01-01 00:00:00 UTC.
Json encode(const WirelessDevice& device);
// Strict: a missing required key, a wrong type or an unknown kind throws DecodeError.
WirelessDevice decodeWirelessDevice(const Json& object);

} // namespace vantorel

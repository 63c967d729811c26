#pragma once

#include <optional>
#include <string>

#include "core/analysis/WearCurve.h"

namespace vantorel {

// One battery's health set against the reference population of its cycle band.
struct WearComparison {
    enum class Verdict { typical, above, below };

    int healthPercent = 0; // 1...100
    int cycleCount = 0;    // 0...2000
    WearCurve::Bucket bucket;
    int median = 0;
    int middleLow = 0;
    int middleHigh = 0;
    int count = 0;
    std::string basis;

    // Absent when the input is out of range or the chosen row has no complete
    // cell. Without a chip (or with one the table does not list) the pooled row.
    static std::optional<WearComparison> make(int healthPercent, int cycleCount,
                                              const std::optional<std::string>& chip = std::nullopt);

    Verdict verdict() const;
    bool isTypical() const { return verdict() == Verdict::typical; }

    std::string headline() const;
    std::string rowValue() const;
    std::string rangeText() const;
    // A whole percentage such as 95 as the share formatter writes it.
    static std::string percent(int value);

    bool operator==(const WearComparison&) const = default;
};

} // namespace vantorel

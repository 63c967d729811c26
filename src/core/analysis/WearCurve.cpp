/*
 * Holds the reference wear table: the cycle bands, the known chip names and, for each chip, a row
 * mapping band keys to cells of count, median and middle range. cells first fills every chip's row
 * with the pooled numbers, tagged "all" for "*" and "fallback" for other chips. It then overlays
 * each chip's own numbers, tagged "chip". The band keys in the numbers must equal the Bucket keys
 * for make to find a cell.
 */
#include "core/analysis/WearCurve.h"

#include <array>

namespace vantorel {
namespace {

struct Numbers {
    const char* key;
    int count, median, low, high;
};

// Columns: band key, sample count, median, low and high ends of the middle range, in percent
// health.
constexpr std::array<Numbers, 7> pooled{{
    {"0-99", 738, 98, 95, 100},
    {"100-199", 309, 93, 88, 96},
    {"200-299", 179, 89, 85, 91},
    {"300-399", 93, 87, 84, 89},
    {"400-599", 98, 84, 80, 86},
    {"600-899", 50, 83, 80, 87},
    {"900+", 72, 80, 76, 82},
}};

struct ChipNumbers {
    const char* chip;
    Numbers n;
};

// Only the listed bands have a chip's own numbers; every other band stays pooled.
constexpr std::array<ChipNumbers, 21> ownCells{{
    {"M1", {"0-99", 185, 97, 94, 100}},
    {"M1", {"100-199", 92, 91, 87, 95}},
    {"M1", {"200-299", 67, 88, 86, 90}},
    {"M1", {"300-399", 32, 85, 84, 87}},
    {"M1", {"400-599", 42, 82, 79, 86}},
    {"M1", {"600-899", 16, 82, 80, 85}},
    {"M1", {"900+", 22, 80, 76, 82}},
    {"M1 Pro", {"0-99", 60, 98, 95, 99}},
    {"M1 Pro", {"100-199", 28, 94, 91, 95}},
    {"M1 Pro", {"200-299", 20, 87, 86, 90}},
    {"M2", {"0-99", 104, 98, 94, 100}},
    {"M2", {"100-199", 52, 94, 89, 96}},
    {"M2", {"200-299", 25, 89, 82, 94}},
    {"M2 Pro", {"0-99", 15, 98, 88, 100}},
    {"M3", {"0-99", 70, 100, 96, 100}},
    {"M3", {"100-199", 20, 93, 89, 95}},
    {"M3 Pro", {"0-99", 20, 100, 100, 100}},
    {"M4", {"0-99", 64, 100, 98, 100}},
    {"M4", {"100-199", 20, 99, 93, 100}},
    {"M4 Pro", {"0-99", 15, 100, 99, 100}},
    {"M5", {"0-99", 18, 100, 99, 100}},
}};

WearCurve::Cell cellOf(const Numbers& n, const char* basis) {
    // Cell takes the fields in the order count, median, basis, low, high, which differs from the
    // Numbers layout.
    return WearCurve::Cell{n.count, n.median, basis, n.low, n.high};
}

} // namespace

const std::vector<WearCurve::Bucket>& WearCurve::buckets() {
    // The bands are contiguous from 0 to 2000, and their labels use an en dash.
    static const std::vector<Bucket> table{
        {"0-99", 0, 99, "0\u201399"},
        {"100-199", 100, 199, "100\u2013199"},
        {"200-299", 200, 299, "200\u2013299"},
        {"300-399", 300, 399, "300\u2013399"},
        {"400-599", 400, 599, "400\u2013599"},
        {"600-899", 600, 899, "600\u2013899"},
        {"900+", 900, 2000, "900\u20132,000"},
    };
    return table;
}

const std::vector<std::string>& WearCurve::chips() {
    // Chips here with no entries in ownCells, such as Intel or M1 Max, get only fallback cells.
    static const std::vector<std::string> names{"*",      "Intel",  "M1",     "M1 Max", "M1 Pro", "M2",
                                                "M2 Max", "M2 Pro", "M3",     "M3 Max", "M3 Pro", "M4",
                                                "M4 Max", "M4 Pro", "M5",     "M5 Pro"};
    return names;
}

const std::map<std::string, WearCurve::Row>& WearCurve::cells() {
    // A function-local static is initialised once even under concurrent first use.
    static const std::map<std::string, Row> table = [] {
        std::map<std::string, Row> t;
        for (const auto& chip : chips()) {
            Row row;
            // Every chip, "*" included, receives all seven pooled bands.
            for (const auto& n : pooled) row[n.key] = cellOf(n, chip == "*" ? "all" : "fallback");
            t[chip] = std::move(row);
        }
        // The overlay replaces a single band's cell. Example: M1 Pro at 300-399 keeps the pooled
        // median 87 with basis fallback.
        for (const auto& own : ownCells) t[own.chip][own.n.key] = cellOf(own.n, "chip");
        return t;
    }();
    return table;
}

} // namespace vantorel

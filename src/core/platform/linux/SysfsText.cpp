/*
 * Reads small sysfs files through readFileCapped with fixed size caps and turns every failure into
 * an empty result instead of an error. attr trims the text; integer builds on attr and accepts
 * only text that is wholly one decimal number; entries lists a directory; ueventValue finds the
 * first matching KEY=value line.
 */
#include "core/platform/linux/SysfsText.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

#include "core/support/FileRead.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kAttrCap = 4096;
constexpr std::size_t kUeventCap = 16384;
// The listing stops at this many entries before sorting, so a larger directory gives an
// unspecified subset rather than the first names in order.
constexpr std::size_t kMaxEntries = 4096;
} // namespace

std::optional<std::string> SysfsText::attr(const fs::path& path) {
    auto text = readFileCapped(path, kAttrCap, true);
    if (!text) return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == ' ' || text->back() == '\t')) text->pop_back();
    return text;
}

std::optional<std::int64_t> SysfsText::integer(const fs::path& path) {
    auto text = attr(path);
    if (!text || text->empty()) return std::nullopt;
    std::int64_t v = 0;
    const auto* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, v);
    // from_chars takes no leading blank or '+', and anything after the digits leaves ptr short of
    // end, so " 5" or "12 mA" give nothing; a value beyond int64 fails as out of range.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

std::vector<fs::path> SysfsText::entries(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    // An error while opening or advancing the iterator ends the loop and keeps what was gathered
    // so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end && out.size() < kMaxEntries; it.increment(ec))
        out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> SysfsText::ueventValue(const fs::path& file, const std::string& key) {
    const auto text = readFileCapped(file, kUeventCap, true);
    if (!text) return std::nullopt;
    std::string_view rest(*text);
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        const auto line = rest.substr(0, nl);
        // A last line without a trailing newline is still examined once.
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        // The '=' must follow the key directly, so key "POWER" never matches
        // "POWER_SUPPLY_NAME=x"; key "A" on "A=1" returns "1", and on "A=" returns an empty
        // string.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=')
            return std::string(line.substr(key.size() + 1));
    }
    return std::nullopt;
}

} // namespace vantorel

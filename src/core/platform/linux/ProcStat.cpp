/*
 * Parses one /proc/<pid>/stat line into a ProcStat. The pid is the text before the first "(", and
 * the command name runs up to the last ")". Only a few of the space-separated fields after that
 * name are converted.
 */
#include "core/platform/linux/ProcStat.h"

#include <charconv>

namespace vantorel {

namespace {

// Accepts only text that from_chars consumes in full, so "12x", an empty token or a value out of
// range for T all fail.
template <typename T>
bool parseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Next space-separated token of `rest`, advancing it.
std::string_view nextToken(std::string_view& rest) {
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const auto end = rest.find(' ');
    const auto token = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return token;
}

} // namespace

// Trailing newlines and NUL bytes are stripped first, so the last token is a bare number.
std::optional<ProcStat> ProcStat::parse(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\0')) line.remove_suffix(1);
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;

    ProcStat s;
    auto pidText = line.substr(0, open);
    while (!pidText.empty() && pidText.back() == ' ') pidText.remove_suffix(1);
    if (!parseNumber(pidText, s.pid)) return std::nullopt;
    s.comm = std::string(line.substr(open + 1, close - open - 1));

    // Fields 3 onwards; token i is field i + 3.
    std::string_view rest = line.substr(close + 1);
    // Twenty tokens are required because field 22 is the last one read. A line cut short before it
    // yields nothing, even if the earlier fields are intact.
    std::string_view fields[20];
    for (auto& f : fields) {
        f = nextToken(rest);
        if (f.empty()) return std::nullopt;
    }
    // The state must be a single character, such as "S" or "R".
    if (fields[0].size() != 1) return std::nullopt;
    s.state = fields[0][0];
    if (!parseNumber(fields[1], s.ppid)) return std::nullopt;
    if (!parseNumber(fields[3], s.session)) return std::nullopt;     // field 6
    if (!parseNumber(fields[11], s.utimeTicks)) return std::nullopt;  // field 14
    if (!parseNumber(fields[12], s.stimeTicks)) return std::nullopt;  // field 15
    if (!parseNumber(fields[19], s.startTicks)) return std::nullopt;  // field 22
    return s;
}

} // namespace vantorel

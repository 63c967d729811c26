/*
 * Works out who is behind a wake request from its info text, falling back to the process name. It
 * removes a scheduler prefix, anything up to a user-invisible marker, and anything after the first
 * comma. It then keeps the first three dot-separated labels when the first label is in the domain
 * set, and maps the result through the alias table.
 */
#include "core/domain/WakeRequest.h"

#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace vantorel {
namespace {

// Static local, so the set is built once on first use. std::less<> lets contains take the
// string_view labels without building a std::string.
const std::set<std::string, std::less<>>& domains() {
    static const std::set<std::string, std::less<>> d{"com", "org", "net", "io"};
    return d;
}

const std::map<std::string, std::string, std::less<>>& aliases() {
    static const std::map<std::string, std::string, std::less<>> a{
        {"com.apple.spotlightknowledged", "com.apple.searchd"}};
    return a;
}

// Splits at every sep. With keepEmpty false, empty pieces from doubled, leading or trailing
// separators are dropped: "a..b" gives a, b, while keepEmpty gives a, empty, b. The views point
// into text, so text must outlive the result.
std::vector<std::string_view> split(std::string_view text, char sep, bool keepEmpty) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(sep, start);
        // When no separator remains, npos takes the rest of text as the last piece.
        const auto piece = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (keepEmpty || !piece.empty()) parts.push_back(piece);
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

} // namespace

std::string WakeRequest::requester() const {
    if (!info || info->empty()) return process;
    std::string text = *info;

    constexpr std::string_view scheduler = "com.apple.dasd:";
    // Keeps everything from the third colon-separated field on, rejoined with colons. For example,
    // "com.apple.dasd:x:a:b" becomes "a:b". Fewer than three fields leave text unchanged.
    if (text.starts_with(scheduler)) {
        // keepEmpty is true so that an empty field still holds its position among the fields.
        const auto pieces = split(text, ':', true);
        if (pieces.size() >= 3) {
            std::string joined;
            for (std::size_t i = 2; i < pieces.size(); ++i) {
                if (i > 2) joined.push_back(':');
                joined += pieces[i];
            }
            text = std::move(joined);
        }
    }
    constexpr std::string_view invisible = "user-invisible-";
    // Drops everything up to and including the marker, wherever it occurs in the text.
    if (const auto at = text.find(invisible); at != std::string::npos) text = text.substr(at + invisible.size());
    if (const auto comma = text.find(','); comma != std::string::npos) text = text.substr(0, comma);

    // Empty labels are dropped, so repeated dots do not shift the label positions.
    const auto labels = split(text, '.', false);
    // For example, "org.example.tool.helper" gives "org.example.tool". A first label outside the
    // domain set falls back to the process name.
    if (labels.size() >= 3 && domains().contains(labels[0])) {
        std::string candidate = std::string(labels[0]) + "." + std::string(labels[1]) + "." + std::string(labels[2]);
        if (auto it = aliases().find(candidate); it != aliases().end()) return it->second;
        return candidate;
    }
    return process;
}

} // namespace vantorel

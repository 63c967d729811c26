/*
 * Splits a phrase template at its first "%@" marker and keeps only the text up to any second
 * marker.
 */
#include "core/design/DSTemplateParts.h"

namespace vantorel {

DSTemplateParts DSTemplateParts::of(std::string_view templateText) {
    constexpr std::string_view mark = "%@";
    const auto first = templateText.find(mark);
    // Without a marker the whole template becomes the before text.
    if (first == std::string_view::npos) return {std::string(templateText), {}};
    auto rest = templateText.substr(first + mark.size());
    const auto second = rest.find(mark);
    if (second != std::string_view::npos) rest = rest.substr(0, second);
    // For example, "%@ left" gives before "" and after " left".
    return {std::string(templateText.substr(0, first)), std::string(rest)};
}

} // namespace vantorel

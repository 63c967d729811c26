#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// A phrase template cut at its "%@": the text before the value and the text
// after it. Text after a second "%@" is dropped; a template without one puts
// the value after the whole text.
struct DSTemplateParts {
    std::string before;
    std::string after;

    static DSTemplateParts of(std::string_view templateText);

    bool operator==(const DSTemplateParts&) const = default;
};

} // namespace vantorel

#pragma once

#include <map>
#include <string>

namespace vantorel {

// The texts of one language that replace English ones. Keys absent here, and
// texts whose specifiers do not match the English text's arguments, show the
// English text.
struct TranslationTable {
    std::string language; // "de"
    std::map<std::string, std::string, std::less<>> texts;
    // key -> plural category ("zero", "one", "two", "few", "many", "other") -> variant
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> plurals;

    bool operator==(const TranslationTable&) const = default;
};

} // namespace vantorel

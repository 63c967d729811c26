#pragma once

#include <map>
#include <string>

namespace vantorel {

// The name a person reads for a wake requester's identifier.
struct NightRequesterLabel {
    // Identifier -> display text; built once, on first use, in the language of that moment.
    static const std::map<std::string, std::string>& names();
    // The table's name, or the identifier unchanged.
    static std::string display(const std::string& requester);
};

} // namespace vantorel

#pragma once

#include <string>

#include "core/settings/MethodologyTopic.h"

namespace vantorel {

// One expandable topic of the methodology page: its symbol, title and text.
struct MethodologySection {
    MethodologyTopic topic = MethodologyTopic::short_;
    std::string icon;
    std::string title;
    std::string body;

    bool operator==(const MethodologySection&) const = default;
};

} // namespace vantorel

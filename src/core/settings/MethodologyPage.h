#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/settings/MethodologySection.h"
#include "core/settings/MethodologyTopic.h"

namespace vantorel {

// What the methodology page says: its topics in order, and the limits of
// what can be measured on this machine.
struct MethodologyPage {
    // One row per topic, in page order, texts from the catalog.
    static std::vector<MethodologySection> sections();
    // The topics that have a row; a link may only scroll to one of these.
    static std::set<MethodologyTopic> availableTopics();
    // The topic itself when the page has it, otherwise the first one.
    static MethodologyTopic resolve(MethodologyTopic topic);
    // Nine limits, and a tenth when the processor's energy counters could
    // not be read: then the split between apps rests on estimates alone.
    static std::vector<std::string> limits(bool socCountersMeasured);
};

} // namespace vantorel

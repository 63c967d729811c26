/*
 * Builds legend entries and resolves each dot colour from the entry's key variant, either a
 * segment tone or a chart series.
 */
#include "core/design/DSBarLegend.h"

#include <utility>

namespace vantorel {

DSBarLegend::Item DSBarLegend::Item::toned(std::optional<DSProgressCapsule::Tone> tone, std::string templateText,
                                           std::optional<std::string> value, std::optional<std::string> unit) {
    Item item;
    // Without a tone the key stays monostate, so dotColor() gives none.
    if (tone) item.key = *tone;
    item.templateText = std::move(templateText);
    item.value = std::move(value);
    item.unit = std::move(unit);
    return item;
}

DSBarLegend::Item DSBarLegend::Item::column(DSChart::Series series, std::string text) {
    Item item;
    item.key = series;
    item.templateText = std::move(text);
    return item;
}

std::string DSBarLegend::Item::templateOf(const std::function<std::string(const std::string&)>& text) {
    // Passing the literal placeholder leaves "%@" in the phrase where the value will be set.
    return text("%@");
}

std::optional<DSColor> DSBarLegend::Item::dotColor() const {
    // Each alternative is tried in turn. A tone takes the capsule colour, a series takes its chart
    // fill, and an empty key gives none.
    if (const auto* tone = std::get_if<DSProgressCapsule::Tone>(&key)) return DSProgressCapsule::color(*tone);
    if (const auto* series = std::get_if<DSChart::Series>(&key)) return DSChart::fill(*series);
    return std::nullopt;
}

} // namespace vantorel

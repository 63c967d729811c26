/*
 * Reads the adapter's details dictionary into an AdapterPassport, rejecting it unless a non-blank
 * name and positive watts are present. The optional USB-PD profile list is accepted only as a
 * whole. It is then scanned twice: once for the strongest qualifying profile, and once for the
 * profile whose Index matches the active one. Each profile's watts come from its maximum voltage
 * and current.
 */
#include "core/domain/AdapterPassport.h"

#include "core/support/CheckedRound.h"

namespace vantorel {
namespace {

// White space and line breaks at both ends, Unicode ones included.
std::string trimWhitespace(std::string_view s) {
    static constexpr std::string_view multiByte[] = {
        "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
        "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
    auto leading = [&](std::string_view t) -> std::size_t {
        if (t.empty()) return 0;
        const char c = t.front();
        // Bytes 9 through 13 are tab, line feed, vertical tab, form feed and carriage return.
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        for (auto m : multiByte)
            if (t.starts_with(m)) return m.size();
        return 0;
    };
    auto trailing = [&](std::string_view t) -> std::size_t {
        if (t.empty()) return 0;
        const char c = t.back();
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        for (auto m : multiByte)
            if (t.ends_with(m)) return m.size();
        return 0;
    };
    while (std::size_t n = leading(s)) s.remove_prefix(n);
    while (std::size_t n = trailing(s)) s.remove_suffix(n);
    return std::string(s);
}

// round(mV × mA ÷ 1,000,000) W, halves away from zero; both values > 0.
std::optional<std::int64_t> profileWattsOf(const PropertyDictionary& profile) {
    const auto mv = integerProperty(profile, "MaxVoltage");
    const auto ma = integerProperty(profile, "MaxCurrent");
    if (!mv || !ma || *mv <= 0 || *ma <= 0) return std::nullopt;
    // Example: 20000 mV and 5000 mA give 100,000,000 ÷ 1,000,000 = 100 W.
    return checkedRound<std::int64_t>(static_cast<double>(*mv) * static_cast<double>(*ma) / 1'000'000.0);
}

} // namespace

std::optional<std::int64_t> AdapterPassport::bestProfile(const PropertyValue::Array* profiles) {
    if (!profiles) return std::nullopt;
    std::optional<std::int64_t> best;
    for (const auto& p : *profiles) {
        const auto* dict = p.asDictionary();
        if (!dict) continue;
        // Entries that are not dictionaries or lack positive voltage and current are skipped; a
        // list with none left gives no value.
        if (auto w = profileWattsOf(*dict); w && (!best || *w > *best)) best = w;
    }
    return best;
}

std::optional<std::int64_t> AdapterPassport::profileWatts(std::optional<std::int64_t> index,
                                                           const PropertyValue::Array* profiles) {
    if (!index || !profiles) return std::nullopt;
    for (const auto& p : *profiles) {
        const auto* dict = p.asDictionary();
        if (!dict) continue;
        // The search stops at the first Index match even if that profile lacks valid voltage or
        // current, returning no value rather than looking further.
        if (integerProperty(*dict, "Index") == index) return profileWattsOf(*dict);
    }
    return std::nullopt;
}

std::optional<AdapterPassport> AdapterPassport::from(const PropertyDictionary& details) {
    const auto rawName = stringProperty(details, "Name");
    if (!rawName) return std::nullopt;
    std::string name = trimWhitespace(*rawName);
    if (name.empty()) return std::nullopt;
    const auto w = integerProperty(details, "Watts");
    if (!w || *w <= 0) return std::nullopt;

    AdapterPassport p;
    p.name = std::move(name);
    p.watts = *w;
    if (auto m = stringProperty(details, "Manufacturer")) {
        std::string t = trimWhitespace(*m);
        // A manufacturer that is blank after trimming is left absent.
        if (!t.empty()) p.manufacturer = std::move(t);
    }
    // The profile list counts only when it is a list of dictionaries.
    const PropertyValue::Array* profiles = nullptr;
    if (const auto* v = findProperty(details, "UsbHvcMenu"); v && v->asArray()) {
        bool allDictionaries = true;
        for (const auto& item : *v->asArray()) allDictionaries = allDictionaries && item.asDictionary() != nullptr;
        // A single non-dictionary item discards the whole list, leaving both profile figures
        // absent; an empty list passes but yields none.
        if (allDictionaries) profiles = v->asArray();
    }
    p.bestProfileWatts = bestProfile(profiles);
    p.activeProfileWatts = profileWatts(integerProperty(details, "UsbHvcHvcIndex"), profiles);
    return p;
}

} // namespace vantorel

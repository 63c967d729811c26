#include "core/domain/ProcessEnergyColumn.h"

#include <simdjson.h>

#include <optional>

#include "core/domain/ProcessEnergy.h"
#include "core/support/Json.h"

namespace vantorel {

namespace {

// Anything outside the flat form: the general decoder takes over.
struct NotPlain {};

// One object's fields, with the general decoder's rules: a missing or null
// field keeps its default (the list is read tolerantly), a number converts
// only as the general reader allows, any other type refuses the list.
struct PlainReader {
    simdjson::dom::object object;

    template <class T>
    void operator()(std::string_view name, T& out) {
        std::optional<simdjson::dom::element> found;
        for (const auto field : object) {
            if (field.key != name) continue;
            // The general reader keeps the last of repeated keys; an object
            // that repeats one is left to it rather than read another way.
            if (found) throw NotPlain{};
            found = field.value;
        }
        if (!found || found->is_null()) return;
        const simdjson::dom::element value = *found;
        if constexpr (requires { out.reset(); }) {
            typename T::value_type inner{};
            read(value, inner);
            out = std::move(inner);
        } else {
            read(value, out);
        }
    }

    static void read(simdjson::dom::element value, std::string& out) {
        std::string_view text;
        if (value.get_string().get(text)) throw NotPlain{};
        out.assign(text);
    }
    template <class T>
    static void read(simdjson::dom::element value, T& out) {
        if (!json_detail::read(scalar(value), out, json_detail::Tag<T>{})) throw NotPlain{};
    }
    static Json scalar(simdjson::dom::element value) {
        switch (value.type()) {
        case simdjson::dom::element_type::INT64: return Json(value.get_int64().value_unsafe());
        case simdjson::dom::element_type::UINT64: return Json(value.get_uint64().value_unsafe());
        case simdjson::dom::element_type::DOUBLE: return Json(value.get_double().value_unsafe());
        case simdjson::dom::element_type::BOOL: return Json(value.get_bool().value_unsafe());
        default: throw NotPlain{};
        }
    }
};

} // namespace

std::optional<std::vector<ProcessEnergy>> decodeFastColumn(std::string_view text, std::vector<ProcessEnergy>*) {
    // One parser per thread: it keeps its buffers between lists.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::array items;
    if (parser.parse(text.data(), text.size()).get_array().get(items)) return std::nullopt;
    std::vector<ProcessEnergy> out;
    out.reserve(items.size());
    try {
        for (simdjson::dom::element item : items) {
            simdjson::dom::object object;
            if (item.get_object().get(object)) return std::nullopt;
            PlainReader reader{object};
            ProcessEnergy& p = out.emplace_back();
            ProcessEnergy::fields(reader, p);
        }
    } catch (const NotPlain&) {
        return std::nullopt;
    }
    return out;
}

} // namespace vantorel

/*
 * Each record's fields template is driven by four visitors that write and read rows and JSON, plus
 * one that collects names. The per-value converters toColumn, fromColumn, toJson and fromJson
 * choose their branch from the field type at compile time. A column holding a list, map or nested
 * record stores its JSON form as text, and reading it first tries decodeFastColumn wherever one
 * matches the type. Failures travel as DecodeError through the visitors, and decodeRow and
 * decodeJson turn them into an empty result plus a message.
 */
#pragma once

// Row and keyed-JSON encodings shared by every stored record. A record lists
// its fields once:
//
//   template <class V, class Self> static void fields(V& v, Self& r) {
//       v("id", r.id); v("timestamp", r.timestamp); ...
//   }
//
// and gets encodeRow / decodeRow<R> / encodeJson / decodeJson<R> from here.
// Columns: instants as UTC "yyyy-MM-dd HH:mm:ss.SSS" text, booleans 0/1,
// lists, maps and nested records as JSON text with sorted keys, absent
// optionals as NULL. JSON: one key per field, absent optionals left out,
// instants as milliseconds since 1970. Decoding is strict unless the record
// declares `static constexpr bool tolerantDecoding = true` (missing or null
// keys keep the field's default; a wrong type still fails).

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/domain/EnumText.h"
#include "core/domain/StoredRow.h"
#include "core/support/Instant.h"
#include "core/support/Json.h"

namespace vantorel {

namespace codec {

// These traits pick the optional and list branches in the visitors and converters.
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};

// Accepts every field and does nothing, so Record<R> only checks that R::fields compiles with a
// visitor over a const R.
struct FieldProbe {
    template <class T> void operator()(std::string_view, const T&) {}
};

template <class R>
concept Record = requires(FieldProbe& v, const R& r) { R::fields(v, r); };

template <class R>
constexpr bool isTolerant() {
    // Records that lack the constant decode strictly.
    if constexpr (requires { R::tolerantDecoding; }) return R::tolerantDecoding;
    else return false;
}

// Logs a non-finite number met while encoding (it is written as 0, or left
// out when the field is optional).
void reportNonFinite(std::string_view field, bool optional);

// --- one value to and from JSON ---------------------------------------------

template <class T> Json toJson(const T& value, std::string_view name);
template <class T> std::optional<T> fromJson(const Json& j); // no value: wrong type

template <Record R> Json encodeObject(const R& record);
template <Record R> R decodeObject(const Json& j); // throws DecodeError

template <class T>
Json toJson(const T& value, std::string_view name) {
    if constexpr (std::is_same_v<T, double>) {
        // A non-finite double is logged and written as 0, since JSON has no NaN or infinity.
        if (!std::isfinite(value)) {
            reportNonFinite(name, false);
            return 0.0;
        }
        return value;
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
                         std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::int32_t>) {
        return value;
    } else if constexpr (std::is_same_v<T, Instant>) {
        return instantJson(value);
    } else if constexpr (TextEnum<T>) {
        return std::string(EnumText<T>::toText(value));
    } else if constexpr (Record<T>) {
        return encodeObject(value);
    } else if constexpr (IsVector<T>::value) {
        Json a = Json::array();
        // Elements are encoded under the list's field name, so a non-finite element is reported
        // under it.
        for (const auto& item : value) a.push_back(toJson(item, name));
        return a;
    } else if constexpr (std::is_same_v<T, std::map<std::string, double>>) {
        Json o = Json::object();
        for (const auto& [k, v] : value) o[k] = toJson(v, name);
        return o;
    } else {
        // The condition depends on T, so the assertion fires only when this branch is instantiated
        // for an unsupported type.
        static_assert(sizeof(T) == 0, "no JSON form for this field type");
    }
}

template <class T>
std::optional<T> fromJson(const Json& j) {
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, bool> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::int32_t> ||
                  std::is_same_v<T, Instant>) {
        // Scalars and instants defer to jsonAs, whose empty result means the wrong type.
        return jsonAs<T>(j);
    } else if constexpr (TextEnum<T>) {
        if (!j.is_string()) return std::nullopt;
        return EnumText<T>::fromText(j.get_ref<const std::string&>());
    } else if constexpr (Record<T>) {
        // A nested record that fails throws DecodeError out of decodeObject instead of returning
        // empty.
        return decodeObject<T>(j);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return std::nullopt;
        T out{};
        out.reserve(j.size());
        for (const auto& item : j) {
            auto v = fromJson<typename T::value_type>(item);
            // One bad element refuses the whole list.
            if (!v) return std::nullopt;
            out.push_back(std::move(*v));
        }
        return out;
    } else if constexpr (std::is_same_v<T, std::map<std::string, double>>) {
        if (!j.is_object()) return std::nullopt;
        T out{};
        for (const auto& [k, v] : j.items()) {
            auto d = jsonAs<double>(v);
            if (!d) return std::nullopt;
            out.emplace(k, *d);
        }
        return out;
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this field type");
    }
}

// --- one value to and from a column -----------------------------------------

template <class T>
StoredValue toColumn(const T& value, std::string_view name) {
    if constexpr (std::is_same_v<T, double>) {
        // As with JSON, a non-finite double is logged and stored as 0.
        if (!std::isfinite(value)) {
            reportNonFinite(name, false);
            return 0.0;
        }
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        // Booleans are stored as the integers 0 or 1, the only values reading accepts back.
        return std::int64_t{value ? 1 : 0};
    } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::int32_t>) {
        return static_cast<std::int64_t>(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, Instant>) {
        return value.column();
    } else if constexpr (TextEnum<T>) {
        return std::string(EnumText<T>::toText(value));
    } else {
        // Every type without its own column form is stored as the text of its JSON form.
        return dumpJson(toJson(value, name)); // lists, maps, nested records
    }
}

std::optional<std::int64_t> columnInteger(const StoredValue& v);
std::optional<double> columnDouble(const StoredValue& v);

template <class T>
std::optional<T> fromColumn(const StoredValue& v) {
    if constexpr (std::is_same_v<T, double>) {
        return columnDouble(v);
    } else if constexpr (std::is_same_v<T, bool>) {
        auto i = columnInteger(v);
        // Only 0 and 1 decode, so 2 gives no value, and so does 1.5 because columnInteger refuses
        // it; 1.0 gives true.
        if (!i || (*i != 0 && *i != 1)) return std::nullopt;
        return *i == 1;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return columnInteger(v);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        auto i = columnInteger(v);
        // Narrowed only when in range, so 2^31 gives no value instead of wrapping around.
        if (!i || *i < INT32_MIN || *i > INT32_MAX) return std::nullopt;
        return static_cast<std::int32_t>(*i);
    } else {
        // Every remaining type has to be stored as text.
        const auto* text = std::get_if<std::string>(&v);
        if (!text) return std::nullopt;
        if constexpr (std::is_same_v<T, std::string>) {
            return *text;
        } else if constexpr (std::is_same_v<T, Instant>) {
            return Instant::parseColumn(*text);
        } else if constexpr (TextEnum<T>) {
            return EnumText<T>::fromText(*text);
        } else {
            // When a decodeFastColumn overload matches the type, it runs first; its empty result
            // falls back to the full parse, so fromJson still judges any list it refuses.
            if constexpr (requires { decodeFastColumn(std::string_view{}, static_cast<T*>(nullptr)); }) {
                if (auto fast = decodeFastColumn(*text, static_cast<T*>(nullptr))) return fast;
            }
            auto j = parseJson(*text);
            // Unparseable text gives no value, which the row reader turns into a DecodeError.
            if (!j) return std::nullopt;
            return fromJson<T>(*j);
        }
    }
}

// --- field visitors ---------------------------------------------------------

template <class T>
bool writable(const T& value) {
    // Only doubles can be unwritable, namely NaN and the infinities.
    if constexpr (std::is_same_v<T, double>) return std::isfinite(value);
    else return true;
}

struct RowWriter {
    StoredRow row{};
    template <class T>
    void operator()(std::string_view name, const T& value) {
        if constexpr (IsOptional<T>::value) {
            // An optional holding a non-finite value is logged and stored as NULL, whereas a plain
            // double is stored as 0 by toColumn.
            if (value && !writable(*value)) reportNonFinite(name, true);
            if (!value || !writable(*value)) row.columns.emplace_back(std::string(name), std::monostate{});
            else row.columns.emplace_back(std::string(name), toColumn(*value, name));
        } else {
            row.columns.emplace_back(std::string(name), toColumn(value, name));
        }
    }
};

struct RowReader {
    const StoredRow& row;
    template <class T>
    void operator()(std::string_view name, T& out) {
        // A missing column and a NULL one are treated alike below.
        const StoredValue* v = row.find(name);
        if constexpr (IsOptional<T>::value) {
            // Rows have no tolerant mode: a missing or NULL column always clears the optional.
            if (!v || std::holds_alternative<std::monostate>(*v)) {
                out.reset();
                return;
            }
            auto decoded = fromColumn<typename T::value_type>(*v);
            if (!decoded) throw DecodeError("wrong value in column " + std::string(name));
            out = std::move(*decoded);
        } else {
            // A non-optional field has no fallback in rows, whatever the record's tolerance.
            if (!v || std::holds_alternative<std::monostate>(*v))
                throw DecodeError("missing column " + std::string(name));
            auto decoded = fromColumn<T>(*v);
            if (!decoded) throw DecodeError("wrong value in column " + std::string(name));
            out = std::move(*decoded);
        }
    }
};

struct JsonWriter {
    Json object = Json::object();
    template <class T>
    void operator()(std::string_view name, const T& value) {
        if constexpr (IsOptional<T>::value) {
            // An absent optional leaves its key out, so a reader sees it as missing.
            if (!value) return;
            if (!writable(*value)) {
                reportNonFinite(name, true);
                return;
            }
            object[std::string(name)] = toJson(*value, name);
        } else {
            object[std::string(name)] = toJson(value, name);
        }
    }
};

struct JsonReader {
    const Json& object;
    bool tolerant = false;
    template <class T>
    void operator()(std::string_view name, T& out) {
        auto it = object.find(name);
        // A key present with a null value counts as missing.
        const bool missing = it == object.end() || it->is_null();
        if constexpr (IsOptional<T>::value) {
            if (missing) {
                // Tolerant decoding keeps the optional's default; strict decoding clears it.
                if (!tolerant) out.reset();
                return;
            }
            auto decoded = fromJson<typename T::value_type>(*it);
            if (!decoded) throw DecodeError("wrong type for field " + std::string(name));
            out = std::move(*decoded);
        } else {
            if (missing) {
                // Tolerant records keep the field's default here; for example, ProcessEnergy's
                // startTicks stays 0 when absent.
                if (tolerant) return;
                throw DecodeError("missing field " + std::string(name));
            }
            auto decoded = fromJson<T>(*it);
            if (!decoded) throw DecodeError("wrong type for field " + std::string(name));
            out = std::move(*decoded);
        }
    }
};

struct NameCollector {
    std::vector<std::string> names{};
    template <class T> void operator()(std::string_view name, const T&) { names.emplace_back(name); }
};

template <Record R>
Json encodeObject(const R& record) {
    JsonWriter w{};
    R::fields(w, record);
    return std::move(w.object);
}

template <Record R>
R decodeObject(const Json& j) {
    // Anything other than an object is refused before any field is read.
    if (!j.is_object()) throw DecodeError("not an object");
    // Fields start from the record's defaults, which tolerant reading relies on.
    R out{};
    JsonReader r{j, isTolerant<R>()};
    R::fields(r, out);
    return out;
}

} // namespace codec

// --- the record API ---------------------------------------------------------

template <codec::Record R>
StoredRow encodeRow(const R& record) {
    codec::RowWriter w{};
    R::fields(w, record);
    return std::move(w.row);
}

// No value when a non-optional column is missing or NULL, or any value has
// the wrong type; `error` then says which.
template <codec::Record R>
std::optional<R> decodeRow(const StoredRow& row, std::string* error = nullptr) {
    // The first failing field aborts the whole row, and error receives only that field's message.
    try {
        R out{};
        codec::RowReader r{row};
        R::fields(r, out);
        return out;
    } catch (const DecodeError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

template <codec::Record R>
Json encodeJson(const R& record) {
    return codec::encodeObject(record);
}

template <codec::Record R>
std::optional<R> decodeJson(const Json& j, std::string* error = nullptr) {
    try {
        return codec::decodeObject<R>(j);
    } catch (const DecodeError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

// Column names (and JSON keys) in declaration order.
template <codec::Record R>
std::vector<std::string> columnNames() {
    codec::NameCollector c{};
    // The record exists only so its fields can be walked, so R must be default-constructible; its
    // values are never read.
    const R probe{};
    R::fields(c, probe);
    return std::move(c.names);
}

} // namespace vantorel

#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/domain/RecordCodec.h"
#include "core/support/Json.h"

namespace vantorel::testing {

// A fixture file holds a stored row and the keyed JSON of one record, both
// written by hand in the stored encoding.
inline Json loadFixture(const std::string& name) {
    std::ifstream in(std::string(VANTOREL_FIXTURES) + "/domain/" + name + ".json");
    std::stringstream s;
    s << in.rdbuf();
    auto j = parseJson(s.str());
    if (!j) ADD_FAILURE() << "unreadable fixture " << name;
    return j ? *j : Json();
}

inline StoredValue storedValue(const Json& v) {
    if (v.is_null()) return std::monostate{};
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) return v.get<double>();
    if (v.is_string()) return v.get<std::string>();
    ADD_FAILURE() << "a row holds only null, integers, reals and text: " << v.dump();
    return std::monostate{};
}

inline StoredRow rowFromFixture(const Json& obj) {
    StoredRow row;
    for (const auto& [k, v] : obj.items()) row.set(k, storedValue(v));
    return row;
}

// Column by column: same names, same storage class, same value; JSON text
// columns are compared as JSON (key order and number spelling aside).
inline void expectRowMatches(const StoredRow& encoded, const Json& fixtureRow, const std::string& what) {
    EXPECT_EQ(encoded.columns.size(), fixtureRow.size()) << what;
    for (const auto& [name, value] : encoded.columns) {
        auto it = fixtureRow.find(name);
        if (it == fixtureRow.end()) {
            ADD_FAILURE() << what << ": unexpected column " << name;
            continue;
        }
        const StoredValue expected = storedValue(*it);
        const auto* text = std::get_if<std::string>(&value);
        const auto* expectedText = std::get_if<std::string>(&expected);
        if (text && expectedText && (text->starts_with("[") || text->starts_with("{"))) {
            EXPECT_EQ(parseJson(*text), parseJson(*expectedText)) << what << " column " << name;
            // Keys are sorted in the text itself.
            EXPECT_EQ(*text, dumpJson(*parseJson(*text))) << what << " column " << name;
        } else {
            EXPECT_EQ(value, expected) << what << " column " << name;
        }
    }
}

} // namespace vantorel::testing

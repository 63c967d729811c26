// Build-time generator of the Strings accessors. Reads catalog.json (every
// key, its English text and argument kinds) and the translation tables, checks
// every English text against its arguments, and writes Strings.h, Strings.cpp
// and CatalogData.cpp. A catalog text that fails the check stops the build.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/text/CatalogFormat.h"

using nlohmann::json;
using vantorel::ArgKind;
using vantorel::CatalogFormat;

namespace {

struct Entry {
    std::string key, member, text;
    std::vector<ArgKind> args;
    bool plural = false;
    std::string one, other;
};

bool fail(const std::string& message) {
    std::cerr << "strings generator: " << message << "\n";
    return false;
}

std::string memberName(const std::string& key) {
    std::string out;
    bool upper = false;
    for (char c : key) {
        if (c == '_') {
            upper = true;
            continue;
        }
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

bool validKey(const std::string& key) {
    if (key.empty() || key.front() == '_' || key.back() == '_') return false;
    char previous = 0;
    for (char c : key) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
        if (c == '_' && previous == '_') return false;
        previous = c;
    }
    return !(key.front() >= '0' && key.front() <= '9');
}

// A C++ string literal; every byte outside printable ASCII as an octal escape.
std::string literal(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string comment(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    if (out.size() > 110) {
        std::size_t cut = 100; // on a UTF-8 boundary
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out = out.substr(0, cut) + "…";
    }
    if (!out.empty() && out.back() == '\\') out += ' ';
    return out;
}

bool readCatalog(const std::string& path, std::vector<Entry>& entries) {
    std::ifstream in(path);
    if (!in) return fail("cannot read " + path);
    json root;
    try {
        root = json::parse(in);
    } catch (const std::exception& e) {
        return fail(path + ": " + e.what());
    }
    for (const auto& [key, value] : root.items()) {
        if (!validKey(key)) return fail("bad key " + key);
        Entry e;
        e.key = key;
        e.member = memberName(key);
        e.text = value.at("text").get<std::string>();
        for (const auto& a : value.value("args", json::array())) {
            const auto kind = a.get<std::string>();
            if (kind == "text") e.args.push_back(ArgKind::Text);
            else if (kind == "integer") e.args.push_back(ArgKind::Integer);
            else if (kind == "real") e.args.push_back(ArgKind::Real);
            else return fail(key + ": unknown argument kind " + kind);
        }
        if (e.args.size() > 4) return fail(key + ": more than four arguments");
        if (value.contains("plural")) {
            e.plural = true;
            e.one = value["plural"].at("one").get<std::string>();
            e.other = value["plural"].at("other").get<std::string>();
            if (!CatalogFormat::validateVariant(e.one) || !CatalogFormat::validateVariant(e.other))
                return fail(key + ": a plural variant holds a specifier other than the count");
        }
        if (!CatalogFormat::validate(e.text, e.args, e.plural))
            return fail(key + ": the text's specifiers do not match its arguments: " + e.text);
        entries.push_back(std::move(e));
    }
    return true;
}

std::string parameterList(const Entry& e, bool named) {
    std::string out;
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        if (i) out += ", ";
        switch (e.args[i]) {
        case ArgKind::Text: out += "TextArg"; break;
        case ArgKind::Integer: out += "std::int64_t"; break;
        case ArgKind::Real: out += "double"; break;
        }
        if (named) {
            out += " a";
            out += std::to_string(i + 1);
        }
    }
    return out;
}

std::string kindName(ArgKind k) {
    switch (k) {
    case ArgKind::Text: return "ArgKind::Text";
    case ArgKind::Integer: return "ArgKind::Integer";
    case ArgKind::Real: return "ArgKind::Real";
    }
    return "";
}

bool writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out) || fail("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " catalog.json outdir [table.json...]\n";
        return 2;
    }
    std::vector<Entry> entries;
    if (!readCatalog(argv[1], entries)) return 1;
    const std::filesystem::path outDir = argv[2];
    std::filesystem::create_directories(outDir);

    std::ostringstream h;
    h << "#pragma once\n\n// Generated from src/core/text/catalog.json at build time; do not edit.\n\n"
         "#include <cstdint>\n#include <string>\n\n#include \"core/text/TextArg.h\"\n\n"
         "namespace vantorel {\n\n"
         "// Every user-visible text. A text argument takes a string (or an integer,\n"
         "// shown as plain digits); texts come in the user's language, with English\n"
         "// as the fallback, formatted for the current locale.\n"
         "struct Strings {\n    Strings() = delete;\n\n";
    std::ostringstream cpp;
    cpp << "// Generated from src/core/text/catalog.json at build time; do not edit.\n"
           "#include \"core/text/Strings.h\"\n\n#include \"core/text/TextCatalog.h\"\n\nnamespace vantorel {\n\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        h << "    // \"" << e.key << "\": " << comment(e.plural ? e.text + " (" + e.one + " / " + e.other + ")" : e.text)
          << "\n    static std::string " << e.member << "(" << parameterList(e, false) << ");\n";
        cpp << "std::string Strings::" << e.member << "(" << parameterList(e, true) << ") {\n    return ";
        if (e.args.empty()) {
            cpp << "TextCatalog::plain(" << i << ");\n}\n";
        } else {
            cpp << "TextCatalog::format(" << i << ", {";
            for (std::size_t a = 0; a < e.args.size(); ++a) {
                if (a) cpp << ", ";
                const auto n = a + 1;
                switch (e.args[a]) {
                case ArgKind::Text: cpp << "FormatArgument::ofText(a" << n << ")"; break;
                case ArgKind::Integer: cpp << "FormatArgument::ofInteger(a" << n << ")"; break;
                case ArgKind::Real: cpp << "FormatArgument::ofReal(a" << n << ")"; break;
                }
            }
            cpp << "});\n}\n";
        }
    }
    h << "};\n\n} // namespace vantorel\n";
    cpp << "\n} // namespace vantorel\n";

    std::ostringstream data;
    data << "// Generated from src/core/text/catalog.json and resources/text at build time; do not edit.\n"
            "#include \"core/text/CatalogData.h\"\n\nnamespace vantorel {\nnamespace {\n\n"
            "constexpr CatalogEntry kEntries[] = {\n";
    for (const auto& e : entries) {
        data << "    {" << literal(e.key) << ", " << literal(e.member) << ", " << literal(e.text) << ", "
             << e.args.size() << ", {";
        for (std::size_t a = 0; a < 4; ++a) {
            if (a) data << ", ";
            data << kindName(a < e.args.size() ? e.args[a] : ArgKind::Text);
        }
        data << "}, " << (e.plural ? "true" : "false") << ", " << literal(e.one) << ", " << literal(e.other)
             << "},\n";
    }
    data << "};\n\n} // namespace\n\nstd::span<const CatalogEntry> catalogEntries() { return kEntries; }\n\n"
            "std::vector<TranslationTable> compiledTranslationTables() {\n    std::vector<TranslationTable> tables;\n";
    for (int t = 3; t < argc; ++t) {
        const std::filesystem::path path = argv[t];
        std::ifstream in(path);
        json root;
        try {
            root = json::parse(in);
        } catch (const std::exception& ex) {
            std::cerr << "strings generator: " << path << ": " << ex.what() << "\n";
            return 1;
        }
        const auto language = path.stem().string();
        data << "    {\n        TranslationTable t;\n        t.language = " << literal(language) << ";\n";
        for (const auto& [key, value] : root.items()) {
            // Mismatches are only warned about here; the catalog drops them at
            // run time and shows English.
            const std::string text = value.is_string() ? value.get<std::string>() : value.value("text", std::string());
            const auto entry =
                std::find_if(entries.begin(), entries.end(), [&k = key](const Entry& e) { return e.key == k; });
            if (entry == entries.end())
                std::cerr << "strings generator: warning: " << path.filename().string() << ": no member " << key << "\n";
            else if (!CatalogFormat::validate(text, entry->args, entry->plural))
                std::cerr << "strings generator: warning: " << path.filename().string() << ": " << key
                          << " does not fit the English arguments; English will be shown\n";
            data << "        t.texts.emplace(" << literal(key) << ", " << literal(text) << ");\n";
            if (value.is_object() && value.contains("plural")) {
                for (const auto& [category, variant] : value["plural"].items())
                    data << "        t.plurals[" << literal(key) << "].emplace(" << literal(category) << ", "
                         << literal(variant.get<std::string>()) << ");\n";
            }
        }
        data << "        tables.push_back(std::move(t));\n    }\n";
    }
    data << "    return tables;\n}\n\n} // namespace vantorel\n";

    if (!writeFile(outDir / "Strings.h", h.str()) || !writeFile(outDir / "Strings.cpp", cpp.str()) ||
        !writeFile(outDir / "CatalogData.cpp", data.str()))
        return 1;
    return 0;
}

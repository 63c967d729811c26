/*
 * Reads the main group of a desktop entry file into a key-to-value map. mainGroup splits the text
 * into lines and follows the group headers. For each key=value line inside the first [Desktop
 * Entry] group, it checks the key's form and the UTF-8 of both sides before storing the unescaped
 * value.
 */
#include "core/platform/linux/DesktopEntryFile.h"

#include <cstdint>

#include "core/support/TextFold.h"

namespace vantorel {
namespace {

// Key names are A-Za-z0-9- with an optional [locale] suffix.
bool isValidKey(std::string_view key) {
    if (key.empty()) return false;
    std::size_t i = 0;
    for (; i < key.size() && key[i] != '['; ++i) {
        const char c = key[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    if (i == 0) return false;
    if (i == key.size()) return true;
    // A locale suffix needs at least one character between the brackets: "Name[de]" passes, while
    // "Name[]" and "Name[" fail. "[de]" has already failed for having no base name.
    if (key.back() != ']' || key.size() - i < 3) return false;
    for (std::size_t j = i + 1; j + 1 < key.size(); ++j) {
        const char c = key[j];
        if (c == '[' || c == ']' || c == '=' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

std::string unescape(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied as written.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (v[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: // not an escape of this format: keep it as written
            out += '\\';
            out += v[i];
        }
    }
    return out;
}

} // namespace

bool DesktopEntryFile::isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n;
        std::uint32_t cp;
        // C0 and C1 could only begin overlong two-byte forms, and bytes past F4 only values above
        // U+10FFFF, so none of them is accepted as a lead byte.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + n is the index of the last continuation byte, which must lie inside the string. For
        // example, C3 A9 gives cp = (0x03 << 6) | 0x29 = 0xE9.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

DesktopEntryFile::Entries DesktopEntryFile::mainGroup(std::string_view text) {
    Entries out;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool inMain = false;
    bool seenMain = false;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = TextFold::trimmedBlanks(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any header after the main group ends reading, so keys in later groups are never
            // seen.
            if (seenMain && inMain) break; // only the first main group counts
            inMain = line == "[Desktop Entry]";
            seenMain = seenMain || inMain;
            continue;
        }
        if (!inMain) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = TextFold::trimmedBlanks(line.substr(0, eq));
        const std::string_view value = TextFold::trimmedBlanks(line.substr(eq + 1));
        if (!isValidKey(key) || !isValidUtf8(key) || !isValidUtf8(value)) continue;
        // try_emplace keeps the first value when a key repeats; locale variants such as "Name[fr]"
        // are separate keys.
        out.try_emplace(std::string(key), unescape(value));
    }
    return out;
}

} // namespace vantorel

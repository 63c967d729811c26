#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// Unicode-aware text helpers for names that come from devices and logs.
struct TextFold {
    // Full Unicode lower-casing (root locale); invalid UTF-8 is replaced.
    static std::string lowercased(std::string_view utf8);
    // Upper-casing, same rules.
    static std::string uppercased(std::string_view utf8);
    // Drops Unicode white space and line breaks at both ends.
    static std::string trimmed(std::string_view utf8);
    // Drops spaces and tabs at both ends and a carriage return at the end:
    // one line of a kernel or key-value file, without copying.
    static std::string_view trimmedBlanks(std::string_view line) {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        return line;
    }
    // Canonical composition (NFC).
    static std::string nfc(std::string_view utf8);
    // Strict UTF-8: no overlongs, no surrogates, nothing above U+10FFFF.
    static bool isValidUtf8(std::string_view bytes);
    // The same text with every invalid sequence replaced by U+FFFD.
    static std::string validUtf8(std::string_view bytes);
    // Whether a and b are equal when both are lower-cased.
    static bool equalIgnoringCase(std::string_view a, std::string_view b);
};

} // namespace vantorel

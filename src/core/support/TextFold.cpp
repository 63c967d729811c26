/*
 * Converts UTF-8 through ICU's UnicodeString for case mapping and NFC, and walks raw bytes with
 * ICU's U8_NEXT and U8_PREV macros for trimming and validation. Case mapping uses the root locale,
 * so results do not depend on the user's language.
 */
#include "core/support/TextFold.h"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace vantorel {

namespace {
std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}
} // namespace

std::string TextFold::lowercased(std::string_view utf8) {
    auto s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    s.toLower(icu::Locale::getRoot());
    return toUtf8(s);
}

std::string TextFold::uppercased(std::string_view utf8) {
    auto s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    s.toUpper(icu::Locale::getRoot());
    return toUtf8(s);
}

std::string TextFold::trimmed(std::string_view utf8) {
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto n = static_cast<int32_t>(utf8.size());
    int32_t begin = 0;
    while (begin < n) {
        int32_t i = begin;
        UChar32 c;
        U8_NEXT(p, i, n, c);
        // A malformed sequence (c < 0) stops the trim, so bytes that do not decode are kept.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = i;
    }
    int32_t end = n;
    while (end > begin) {
        int32_t i = end;
        UChar32 c;
        // U8_PREV steps i back to the start of the code point that ends at i, never below begin,
        // so the two loops cannot cross.
        U8_PREV(p, begin, i, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = i;
    }
    return std::string(utf8.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

std::string TextFold::nfc(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const auto* norm = icu::Normalizer2::getNFCInstance(status);
    auto s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // If ICU's NFC data cannot be loaded, or normalization fails, the text is returned
    // unnormalized rather than empty.
    if (U_FAILURE(status) || norm == nullptr) return toUtf8(s);
    auto out = norm->normalize(s, status);
    return U_SUCCESS(status) ? toUtf8(out) : toUtf8(s);
}

bool TextFold::isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto n = static_cast<int32_t>(bytes.size());
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    int32_t i = 0;
    while (i < n) {
        // ASCII bytes are skipped without decoding; U8_NEXT sees only lead bytes and reports c < 0
        // for overlongs, surrogates, values above U+10FFFF and truncated sequences.
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c < 0) return false;
    }
    return true;
}

std::string TextFold::validUtf8(std::string_view bytes) {
    // Valid input is copied unchanged; otherwise each failed decode step becomes one three-byte
    // U+FFFD, hence the small extra reserve.
    if (isValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // U8_NEXT works on int32_t offsets; walk in slices so any size is safe.
        const auto n = static_cast<int32_t>(std::min<std::size_t>(bytes.size() - i, 4));
        int32_t k = 0;
        UChar32 c;
        // Each slice holds at most 4 bytes, one code point's worth, and k comes back as the bytes
        // consumed, at least 1, so i always advances.
        U8_NEXT(p + i, k, n, c);
        if (c < 0) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(bytes.data() + i, static_cast<std::size_t>(k));
        }
        i += static_cast<std::size_t>(k);
    }
    return out;
}

bool TextFold::equalIgnoringCase(std::string_view a, std::string_view b) { return lowercased(a) == lowercased(b); }

} // namespace vantorel

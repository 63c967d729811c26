/*
 * Implements compareText: pure-ASCII pairs compare bytewise, and anything else is first brought to
 * NFC with ICU.
 */
#include "core/domain/CollectionExtensions.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace vantorel {
namespace {

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// On any ICU failure the input comes back unchanged, so the comparison falls back to raw bytes.
std::string composed(std::string_view s) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(s);
    const icu::UnicodeString in = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    icu::UnicodeString out = nfc->normalize(in, status);
    if (U_FAILURE(status)) return std::string(s);
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

} // namespace

int compareText(std::string_view a, std::string_view b) {
    // UTF-8 byte order is scalar-value order.
    if (isAscii(a) && isAscii(b)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    const std::string ca = composed(a), cb = composed(b);
    return ca.compare(cb) < 0 ? -1 : (ca == cb ? 0 : 1);
}

} // namespace vantorel

/*
 * Reads and checks the update feed a build was compiled with. fromBuild() turns the two macros
 * into optional entries. isConfigured() accepts them only when the key is not empty and the feed
 * passes isHttpsURL's scheme, character and host checks.
 */
#include "core/settings/UpdateConfiguration.h"

#ifndef VANTOREL_UPDATE_FEED
// Without a definition the macro is empty, so fromBuild() leaves feedURL absent.
#define VANTOREL_UPDATE_FEED ""
#endif
#ifndef VANTOREL_UPDATE_PUBLIC_KEY
#define VANTOREL_UPDATE_PUBLIC_KEY ""
#endif

namespace vantorel {

namespace {

// Only letters, digits, '+', '-' and '.' may appear in a URL scheme.
bool isSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

} // namespace

bool UpdateConfiguration::isHttpsURL(const std::string& text) {
    const auto colon = text.find(':');
    // The first colon ends the scheme; a leading colon means the scheme is empty.
    if (colon == std::string::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i)
        if (!isSchemeChar(text[i])) return false;
    // The scheme is compared as written: "HTTPS" is not the one accepted.
    if (text.compare(0, colon, "https") != 0) return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    if (text.compare(colon, 3, "://") != 0) return false;
    const auto hostStart = colon + 3;
    // The authority runs from just after "://" to the first '/', '?' or '#', or to the end of the
    // text.
    const auto hostEnd = text.find_first_of("/?#", hostStart);
    const auto authority = text.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    const auto at = authority.rfind('@');
    const auto host = at == std::string::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
}

bool UpdateConfiguration::isConfigured() const {
    // An empty feed string needs no separate check here, because isHttpsURL rejects it for having
    // no colon.
    if (!feedURL || !publicKey) return false;
    if (publicKey->empty()) return false;
    return isHttpsURL(*feedURL);
}

UpdateConfiguration UpdateConfiguration::fromBuild() {
    UpdateConfiguration c;
    if (const std::string feed = VANTOREL_UPDATE_FEED; !feed.empty()) c.feedURL = feed;
    if (const std::string key = VANTOREL_UPDATE_PUBLIC_KEY; !key.empty()) c.publicKey = key;
    return c;
}

} // namespace vantorel

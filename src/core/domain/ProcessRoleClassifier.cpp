/*
 * Assigns a process its role from the lower-cased process and application names, using substring
 * tests in a fixed precedence. Graphics patterns come first, then content, then auxiliary ones,
 * and only then is the application's own name compared. A name matching patterns from two groups
 * takes the earlier group, so "gpu tab" is graphics.
 */
#include "core/domain/ProcessRoleClassifier.h"

#include <string>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vantorel {
namespace {

// Pure ASCII is lowered byte by byte; anything else goes through ICU's root-locale lowering with a
// UTF-8 round trip.
std::string lowered(std::string_view s) {
    bool ascii = true;
    for (unsigned char c : s) ascii = ascii && c < 0x80;
    if (ascii) {
        std::string out(s);
        for (auto& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

bool containsAny(const std::string& name, std::initializer_list<std::string_view> patterns) {
    for (auto p : patterns)
        if (name.find(p) != std::string::npos) return true;
    return false;
}

} // namespace

ProcessRole ProcessRoleClassifier::role(std::string_view processName, std::string_view appName) {
    const std::string name = lowered(processName);
    const std::string app = lowered(appName);
    // These are substring tests, not whole-word ones: "tab" or "update" also match inside longer
    // names.
    if (containsAny(name, {"gpu", "helper (gpu)", "mtlcompilerservice", "aneservice", "com.apple.webkit.gpu",
                           "videotoolbox", "avconference"}))
        return ProcessRole::graphics;
    if (containsAny(name, {"renderer", "web content", "webcontent", "webkit.webcontent", "com.apple.webkit.webcontent",
                           "helper (renderer)", "webprocess", "tab", "networking"}))
        return ProcessRole::content;
    // "sparkle": the update framework applications embed; its updater
    // processes carry the name.
    if (containsAny(name, {"crashpad", "crashhandler", "reporter", "updater", "update", "installer", "sparkle",
                           "diagnostic", "helper (plugin)", "plugin", "spotlight", "quicklook",
                           "notificationservice"}))
        return ProcessRole::other;
    // For app "Slack", "slack" is main, but "slack helper" is content, because the helper test
    // runs before the containment test.
    if (name == app) return ProcessRole::main;
    if (name.find("helper") != std::string::npos) return ProcessRole::content;
    // With an empty application name, find always succeeds, so every name not caught earlier
    // becomes main.
    if (name.find(app) != std::string::npos) return ProcessRole::main;
    return ProcessRole::other;
}

} // namespace vantorel

// libxkbcommon-x11 copies the X server's length-counted strings (atom names,
// keymap replies) with strndup, which AddressSanitizer's strict string checks
// take for a read past the end. A program the tests start on an X display
// runs with that check off; the rest of the sanitizer options stay.
#pragma once

#include <QProcessEnvironment>

#include <string>

namespace vantorel::testing_support {

inline std::string withoutStrictStringChecks(std::string asanOptions) {
    constexpr std::string_view strict = "strict_string_checks=1";
    if (const auto at = asanOptions.find(strict); at != std::string::npos)
        asanOptions.replace(at, strict.size(), "strict_string_checks=0");
    return asanOptions;
}

inline void withoutStrictStringChecks(QProcessEnvironment& env) {
    const QString name = QStringLiteral("ASAN_OPTIONS");
    if (env.contains(name))
        env.insert(name, QString::fromStdString(withoutStrictStringChecks(env.value(name).toStdString())));
}

} // namespace vantorel::testing_support

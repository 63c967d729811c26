#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/text/CatalogEntry.h"
#include "core/text/FormatArgument.h"
#include "core/text/TranslationTable.h"

namespace vantorel {

// Lookup and formatting behind every Strings accessor. A text is taken from
// the table of the current language when it has a valid one, else English,
// and formatted with our own formatter for the catalog's specifiers (ICU for
// the decimal separator and plural rules). Safe from any thread.
class TextCatalog {
public:
    static std::span<const CatalogEntry> entries();
    static std::optional<std::size_t> indexOf(std::string_view key);

    // A text without arguments: computed once per language and kept.
    static std::string plain(std::size_t index);
    // A text with arguments, in parameter order: computed at every call.
    static std::string format(std::size_t index, std::initializer_list<FormatArgument> args);

    // Installs (or replaces) the table of its language. Texts that are not
    // members, or whose specifiers do not fit, are left out (logged).
    static void install(const TranslationTable& table);
    static void uninstall(const std::string& language);

    // The language texts come from now: the pinned locale's language while a
    // ScopedLocale is in force, else the user's.
    static std::string language();
    // The user's language from LANGUAGE (a ":" list), LC_ALL, LC_MESSAGES and
    // LANG, as gettext reads them; "en" when none names a language we have.
    static std::string languageFromEnvironment(const char* language, const char* lcAll, const char* lcMessages,
                                               const char* lang);
    // "de_DE.UTF-8" -> "de", "pt-BR" -> "pt", "C" -> "en".
    static std::string languageOfLocale(std::string_view locale);

    // Formats a catalog text with its arguments in the given locale; the
    // variant is the chosen plural text for "%#@count@". The text must have
    // passed CatalogFormat::validate.
    static std::string render(std::string_view format, std::span<const FormatArgument> args,
                              const std::string& locale, std::string_view pluralVariant = {});
    // The plural category ("one", "other", ...) of a count in a language.
    static std::string pluralCategory(const std::string& language, std::int64_t count);
};

} // namespace vantorel

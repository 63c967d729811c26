/*
 * Resolves catalog entries to text in the current language. Translation tables are checked against
 * the English entries when installed and kept per language in a registry behind a shared mutex.
 * resolve() picks the translated text or falls back to English, then render() fills in its
 * specifiers.
 */
#include "core/text/TextCatalog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include "core/support/LocaleContext.h"
#include "core/support/Log.h"
#include "core/text/CatalogData.h"
#include "core/text/CatalogFormat.h"

namespace vantorel {
namespace {

constexpr std::string_view kNoValue = "\u2014";

// A validated table, indexed like the catalog.
struct InstalledTable {
    // One slot per catalog entry; nullopt means the entry shows English.
    std::vector<std::optional<std::string>> texts;
    std::vector<std::map<std::string, std::string, std::less<>>> plurals;
};

struct PlainCache {
    // once guards the single build of values; install and uninstall drop the cache from the
    // registry instead of clearing it, so a caller still holding the old one keeps reading it.
    std::once_flag once;
    std::vector<std::string> values;
};

struct Registry {
    std::shared_mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const InstalledTable>> tables;
    std::unordered_map<std::string, std::shared_ptr<PlainCache>> plain;
};

Registry& registry() {
    static Registry r;
    return r;
}

bool isCategory(std::string_view c) {
    return c == "zero" || c == "one" || c == "two" || c == "few" || c == "many" || c == "other";
}

void installUnlocked(Registry& r, const TranslationTable& table);

// Loads the compiled tables once; install() and uninstall() call this first, so a table installed
// later replaces a compiled one instead of being overwritten by it.
void ensureCompiledTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& r = registry();
        std::unique_lock lock(r.mutex);
        for (const auto& t : compiledTranslationTables()) installUnlocked(r, t);
    });
}

// The caller holds r.mutex exclusively. A new table is built from scratch and swapped in, so a
// language's earlier table is replaced, not merged, and keys that fail the checks show English.
void installUnlocked(Registry& r, const TranslationTable& table) {
    const auto entries = catalogEntries();
    auto installed = std::make_shared<InstalledTable>();
    installed->texts.resize(entries.size());
    installed->plurals.resize(entries.size());
    auto log = logger("TextCatalog");
    for (const auto& [key, text] : table.texts) {
        const auto index = TextCatalog::indexOf(key);
        if (!index) {
            log->warn("table {}: no member {}", table.language, key);
            continue;
        }
        const auto& e = entries[*index];
        // The translation must use the same arguments and kinds as the English entry, so it cannot
        // ask for an argument the caller does not pass.
        if (!CatalogFormat::validate(text, e.kinds(), e.plural)) {
            log->warn("table {}: {} does not fit the English arguments; English is shown", table.language, key);
            continue;
        }
        if (e.plural) {
            const auto variants = table.plurals.find(key);
            // "other" is required because resolve() falls back to it for any category the table
            // lacks.
            if (variants == table.plurals.end() || !variants->second.contains("other")) {
                log->warn("table {}: {} has no plural variants; English is shown", table.language, key);
                continue;
            }
            std::map<std::string, std::string, std::less<>> valid;
            bool ok = true;
            for (const auto& [category, variant] : variants->second) {
                // One bad category or variant rejects the whole entry.
                if (!isCategory(category) || !CatalogFormat::validateVariant(variant)) ok = false;
                valid.emplace(category, variant);
            }
            if (!ok) {
                log->warn("table {}: a plural variant of {} does not fit; English is shown", table.language, key);
                continue;
            }
            installed->plurals[*index] = std::move(valid);
        }
        installed->texts[*index] = text;
    }
    r.tables[table.language] = std::move(installed);
    // Drops the argument-free cache so that plain() rebuilds it from the new table.
    r.plain.erase(table.language);
}

std::shared_ptr<const InstalledTable> tableFor(const std::string& language) {
    ensureCompiledTables();
    auto& r = registry();
    std::shared_lock lock(r.mutex);
    const auto it = r.tables.find(language);
    // The shared_ptr keeps the table alive for the caller even if it is uninstalled or replaced
    // after the lock is released.
    return it == r.tables.end() ? nullptr : it->second;
}

bool hasTable(const std::string& language) { return tableFor(language) != nullptr; }

std::shared_ptr<PlainCache> plainCacheFor(const std::string& language) {
    auto& r = registry();
    {
        std::shared_lock lock(r.mutex);
        const auto it = r.plain.find(language);
        if (it != r.plain.end()) return it->second;
    }
    // Another thread may have created the slot between the two locks, so a cache is made only if
    // the slot is still empty.
    std::unique_lock lock(r.mutex);
    auto& slot = r.plain[language];
    if (!slot) slot = std::make_shared<PlainCache>();
    return slot;
}

// One decimal, no grouping, the locale's separator; ICU objects are built
// once per thread and locale.
std::string oneDecimal(double value, const std::string& locale) {
    if (!std::isfinite(value)) return std::string(kNoValue);
    thread_local std::unordered_map<std::string, icu::number::LocalizedNumberFormatter> cache;
    auto it = cache.find(locale);
    if (it == cache.end()) {
        // Half-even rounding: 2.25 gives "2.2" and 2.75 gives "2.8".
        auto f = icu::number::NumberFormatter::withLocale(icu::Locale::createFromName(locale.c_str()))
                     .precision(icu::number::Precision::fixedFraction(1))
                     .grouping(UNUM_GROUPING_OFF)
                     .roundingMode(UNUM_ROUND_HALFEVEN);
        it = cache.emplace(locale, std::move(f)).first;
    }
    UErrorCode status = U_ZERO_ERROR;
    const auto text = it->second.formatDouble(value, status).toString(status);
    if (U_FAILURE(status)) return std::string(kNoValue);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string resolve(std::size_t index, std::span<const FormatArgument> args, const std::string& language,
                    const std::string& locale) {
    const auto& e = catalogEntries()[index];
    // English uses the catalog text directly, so no table is looked up for "en".
    const auto table = language == "en" ? nullptr : tableFor(language);
    const std::optional<std::string>* translated = table ? &table->texts[index] : nullptr;
    if (e.plural) {
        // A plural entry takes its count from the first argument, or 0 when none is passed.
        const std::int64_t count = args.empty() ? 0 : args[0].integer;
        if (translated && *translated) {
            const auto& variants = table->plurals[index];
            auto v = variants.find(TextCatalog::pluralCategory(language, count));
            // Install guarantees an "other" variant, so a translated plural always renders here.
            if (v == variants.end()) v = variants.find("other");
            if (v != variants.end()) return TextCatalog::render(**translated, args, locale, v->second);
        }
        const auto category = TextCatalog::pluralCategory("en", count);
        // English uses two variants: count 1 gives pluralOne, and any other count, 0 included,
        // gives pluralOther.
        return TextCatalog::render(e.text, args, locale, category == "one" ? e.pluralOne : e.pluralOther);
    }
    if (translated && *translated) return TextCatalog::render(**translated, args, locale);
    return TextCatalog::render(e.text, args, locale);
}

} // namespace

std::span<const CatalogEntry> TextCatalog::entries() { return catalogEntries(); }

std::optional<std::size_t> TextCatalog::indexOf(std::string_view key) {
    const auto all = catalogEntries();
    const auto it = std::lower_bound(all.begin(), all.end(), key,
                                     [](const CatalogEntry& e, std::string_view k) { return e.key < k; });
    // Binary search, so it finds a member only because the entries are sorted by key.
    if (it == all.end() || it->key != key) return std::nullopt;
    return static_cast<std::size_t>(it - all.begin());
}

std::string TextCatalog::plain(std::size_t index) {
    const auto language = TextCatalog::language();
    const auto cache = plainCacheFor(language);
    // Builds every argument-free, non-plural text of the language on the first call, using the
    // locale current at that moment; entries with arguments stay empty strings.
    std::call_once(cache->once, [&] {
        const auto all = catalogEntries();
        const auto locale = LocaleContext::current().locale;
        cache->values.resize(all.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].argCount == 0 && !all[i].plural) cache->values[i] = resolve(i, {}, language, locale);
    });
    return cache->values[index];
}

std::string TextCatalog::format(std::size_t index, std::initializer_list<FormatArgument> args) {
    return resolve(index, std::span<const FormatArgument>(args.begin(), args.size()), language(),
                   LocaleContext::current().locale);
}

void TextCatalog::install(const TranslationTable& table) {
    ensureCompiledTables();
    auto& r = registry();
    std::unique_lock lock(r.mutex);
    installUnlocked(r, table);
}

void TextCatalog::uninstall(const std::string& language) {
    ensureCompiledTables();
    auto& r = registry();
    std::unique_lock lock(r.mutex);
    // This removes compiled tables too, and they are not reloaded because the compiled load runs
    // only once; the language shows English until a table is installed again.
    r.tables.erase(language);
    r.plain.erase(language);
}

std::string TextCatalog::languageOfLocale(std::string_view locale) {
    // The language is the part before any territory, codeset or modifier: "pt_BR.UTF-8" gives
    // "pt", and "C.UTF-8" gives "c" and so "en".
    const auto end = locale.find_first_of("_-.@");
    std::string language(locale.substr(0, end));
    for (auto& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (language.empty() || language == "c" || language == "posix") return "en";
    return language;
}

std::string TextCatalog::languageFromEnvironment(const char* language, const char* lcAll, const char* lcMessages,
                                                 const char* lang) {
    std::string_view locale;
    // The locale is the first non-empty one of LC_ALL, LC_MESSAGES and LANG, in that order.
    for (const char* v : {lcAll, lcMessages, lang}) {
        if (v && *v) {
            locale = v;
            break;
        }
    }
    // As gettext: LANGUAGE counts only when the locale is not "C".
    const auto localeLanguage = languageOfLocale(locale);
    if (localeLanguage == "en" && (locale.empty() || locale == "C" || locale.starts_with("C.") || locale == "POSIX"))
        return "en";
    if (language && *language) {
        std::string_view list(language);
        while (!list.empty()) {
            const auto colon = list.find(':');
            const auto entry = list.substr(0, colon);
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
            if (entry.empty()) continue;
            const auto l = languageOfLocale(entry);
            // Takes the first entry that is English or has a table: with LANGUAGE "fr:de" and only
            // a German table, the result is "de".
            if (l == "en" || hasTable(l)) return l;
        }
    }
    // With no usable LANGUAGE entry the locale's own language is used even when it has no table,
    // and resolve() then shows English.
    return localeLanguage;
}

std::string TextCatalog::language() {
    // A pinned locale decides; the zone (which may change while running) does not.
    const LocaleContext current = LocaleContext::current();
    // The user locale and the environment language are each read once, on the first call; later
    // changes to the environment are not seen.
    static const LocaleContext user = LocaleContext::user();
    if (current.locale != user.locale) return languageOfLocale(current.locale);
    static const std::string userLanguage = languageFromEnvironment(
        std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    return userLanguage;
}

std::string TextCatalog::render(std::string_view format, std::span<const FormatArgument> args,
                                const std::string& locale, std::string_view pluralVariant) {
    const auto tokens = CatalogFormat::parse(format);
    // A text that does not parse is shown verbatim rather than dropped.
    if (!tokens) return std::string(format);
    std::string out;
    out.reserve(format.size() + 16);
    for (const auto& t : *tokens) {
        switch (t.type) {
        case FormatToken::Type::Literal: out += t.literal; break;
        case FormatToken::Type::Percent: out += '%'; break;
        // The plural variable expands to the chosen variant rendered with the same arguments, so
        // the variant "%d full charges" with count 3 gives "3 full charges".
        case FormatToken::Type::Plural: out += render(pluralVariant, args, locale); break;
        case FormatToken::Type::Argument: {
            // An argument the caller did not pass is left out of the output.
            if (t.index < 0 || static_cast<std::size_t>(t.index) >= args.size()) break;
            const auto& a = args[static_cast<std::size_t>(t.index)];
            switch (a.kind) {
            case ArgKind::Text:
                if (a.text.isInteger()) out += std::to_string(a.text.integer());
                else out += a.text.text();
                break;
            // Formatting follows the argument's own kind, not the specifier's; integers use
            // std::to_string, with no grouping.
            case ArgKind::Integer: out += std::to_string(a.integer); break;
            case ArgKind::Real: out += oneDecimal(a.real, locale); break;
            }
            break;
        }
        }
    }
    return out;
}

std::string TextCatalog::pluralCategory(const std::string& language, std::int64_t count) {
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::PluralRules>> cache;
    auto it = cache.find(language);
    if (it == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> rules(
            icu::PluralRules::forLocale(icu::Locale::createFromName(language.c_str()), status));
        // A failed lookup is cached as null, and that language then gets "one" for 1 and "other"
        // for every other count.
        if (U_FAILURE(status)) rules.reset();
        it = cache.emplace(language, std::move(rules)).first;
    }
    if (!it->second) return count == 1 ? "one" : "other";
    std::string category;
    it->second->select(static_cast<double>(count)).toUTF8String(category);
    return category;
}

} // namespace vantorel

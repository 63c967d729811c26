// A catalog text (as a translation table may bring it) through the format
// checks and, where they pass, the formatter.
#include <iterator>
#include <string_view>
#include <vector>

#include "core/text/CatalogFormat.h"
#include "core/text/TextCatalog.h"

using namespace vantorel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the locale and the count; the remaining bytes are the catalog text.
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)CatalogFormat::parse(text);
    static const char* const kLocales[] = {"en_US", "de_DE", "ar_EG", "pl_PL", "ja_JP", "en_US_POSIX"};
    // Example: a first byte of 0xFF selects index 255 % 6 = 3 (pl_PL) and, read as a signed byte,
    // gives count −1 × 1000003 = −1000003.
    const std::string locale = kLocales[data[0] % std::size(kLocales)];
    const std::int64_t count = static_cast<std::int8_t>(data[0]) * 1000003LL;
    const std::vector<std::vector<ArgKind>> shapes = {
        {}, {ArgKind::Text}, {ArgKind::Integer}, {ArgKind::Real}, {ArgKind::Text, ArgKind::Integer},
        {ArgKind::Integer, ArgKind::Real, ArgKind::Text}};
    for (const auto& kinds : shapes) {
        // Rendering runs only for argument shapes that the validator accepts for this text.
        if (!CatalogFormat::validate(text, kinds, false)) continue;
        std::vector<FormatArgument> args;
        for (const auto kind : kinds) {
            // Text arguments reuse the input itself. Real arguments are the count divided by 7, so
            // they carry fractions.
            if (kind == ArgKind::Text) args.push_back(FormatArgument::ofText(TextArg(text)));
            else if (kind == ArgKind::Integer) args.push_back(FormatArgument::ofInteger(count));
            else args.push_back(FormatArgument::ofReal(static_cast<double>(count) / 7.0));
        }
        (void)TextCatalog::render(text, args, locale);
    }
    // Text that passes as a variant is handed to the renderer as the definition behind the
    // "%#@count@" key, with the count as its one argument.
    if (CatalogFormat::validateVariant(text)) {
        const FormatArgument n = FormatArgument::ofInteger(count);
        (void)TextCatalog::render("%#@count@", std::span<const FormatArgument>(&n, 1), locale, text);
        (void)TextCatalog::pluralCategory(locale, count);
    }
    return 0;
}

#pragma once

#include <span>
#include <vector>

#include "core/text/CatalogEntry.h"
#include "core/text/TranslationTable.h"

namespace vantorel {

// Defined in the generated CatalogData.cpp: every member, sorted by key, and
// the translation tables compiled in from resources/text.
std::span<const CatalogEntry> catalogEntries();
std::vector<TranslationTable> compiledTranslationTables();

} // namespace vantorel

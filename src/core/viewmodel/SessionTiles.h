#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/domain/SessionSummary.h"
#include "core/support/LocaleContext.h"
#include "core/viewmodel/TileContent.h"

namespace vantorel {

// The answer tiles of one battery session: charge spent, average power and
// rate, each only when the session's data answers it, and a note when the
// average covers noticeably less than the wall span.
struct SessionTiles {
    using Answer = TileContent;

    static std::vector<Answer> answers(const SessionSummary& session,
                                       const LocaleContext& context = LocaleContext::current());
    static std::string chargeValue(const SessionSummary& session);
    static std::optional<std::string> chargeDetail(const SessionSummary& session);
    static std::optional<std::string> coverageNote(const SessionSummary& session,
                                                   const LocaleContext& context = LocaleContext::current());
};

} // namespace vantorel

/*
 * Checks that each requester taken from a wake request maps to the label shown for it. A small
 * table gives readable names to some identifiers, and any other requester is shown as its own
 * text; the locale and zone are pinned so the labels are stable.
 */
#include <gtest/gtest.h>

#include "core/analysis/NightRequesterLabel.h"
#include "core/domain/WakeRequest.h"
#include "core/support/LocaleContext.h"

using namespace vantorel;

namespace {

// Fixed log time with a wake one minute later; only process and info vary between cases.
WakeRequest request(std::string process, std::optional<std::string> info) {
    WakeRequest r;
    r.loggedAt = Instant::fromSeconds(1'750'000'000);
    r.process = std::move(process);
    r.kind = "Maintenance";
    r.wakeAt = r.loggedAt.addingSeconds(60);
    r.info = std::move(info);
    return r;
}

} // namespace

TEST(WakeRequester, IdentifiersAndTheirLabels) {
    ScopedLocale pin({"en_US", "Europe/Berlin"});
    struct Case {
        const char* process;
        std::optional<std::string> info;
        const char* requester;
        const char* label;
    } cases[] = {
        {"dasd", "com.apple.dasd:0x7f:com.apple.mediaanalysisd.photosanalysis", "com.apple.mediaanalysisd", "Photo analysis"},
        {"dasd", "com.apple.dasd:abc", "com.apple.dasd:abc", "com.apple.dasd:abc"},
        {"mds", "user-invisible-com.apple.spotlightknowledged.index,reason", "com.apple.searchd", "Search indexing"},
        {"powerd", "Maintenance wake", "powerd", "System power management"},
        {"backupd", "backupd.task.run.now", "backupd", "backupd"},
        {"syncd", "io.sync.agent.worker", "io.sync.agent", "io.sync.agent"},
        {"sharingd", "", "sharingd", "sharingd"},
        {"powerd", std::nullopt, "powerd", "System power management"},
        {"x", "net..example..service.run", "net.example.service", "net.example.service"},
        {"x", "com.apple.FileProvider.sync,extra,more", "com.apple.FileProvider", "Cloud files"},
    };
    // The process varies here, so fallbacks show the real process: sharingd for empty info and
    // powerd for no info. Dotted info overrides the process, with empty parts skipped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info.value_or("(none)"));
        const auto r = request(c.process, c.info);
        EXPECT_EQ(r.requester(), c.requester);
        EXPECT_EQ(NightRequesterLabel::display(r.requester()), c.label);
    }
    // The label table holds nine names; adding or removing one changes this count.
    EXPECT_EQ(NightRequesterLabel::names().size(), 9u);
}

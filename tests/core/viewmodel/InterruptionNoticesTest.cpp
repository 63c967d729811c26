/*
 * Tests how InterruptionNotices turns each quit-flow outcome and announcement into a notice whose
 * buttons call the supplied actions. Calls hands out action sets that append a tag to one shared
 * log. pressAll fires every button in the order the notice lists them, so the resulting log is the
 * button order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/Strings.h"
#include "core/viewmodel/InterruptionNotices.h"

using namespace vantorel;

namespace {

// Records every operation a notice's buttons reach, in order.
struct Calls {
    std::vector<std::string> log;
    // openMethodology logs only whether the topic was minutes, which is enough to tell the
    // measured notice's link apart.
    InterruptionNotices::QuitActions quit() {
        return {.dismissQuitFlow = [this] { log.push_back("dismiss"); },
                .revealApp = [this](const std::string& n) { log.push_back("reveal " + n); },
                .forceQuit = [this](const std::string& n) { log.push_back("force " + n); },
                .confirmSignalQuit = [this] { log.push_back("confirm"); },
                .cancelSignalQuit = [this] { log.push_back("cancel"); },
                .openMethodology = [this](MethodologyTopic t) {
                    log.push_back(t == MethodologyTopic::minutes ? "methodology minutes" : "methodology other");
                }};
    }
    InterruptionNotices::AnnouncementActions announcement() {
        return {.dismiss = [this](const AnnouncementService::Announcement&) { log.push_back("dismiss"); },
                .share = [this] { log.push_back("share"); },
                .openMethodology = [this](MethodologyTopic t) {
                    log.push_back(t == MethodologyTopic::changes ? "methodology changes" : "methodology other");
                }};
    }
};

void pressAll(const PopoverNotice& n) {
    for (const auto& a : n.actions) a.handler();
}

// A delta of −3 W is expected to show in the measured title as its magnitude, "3.0 W".
QuitReceipt receipt() {
    QuitReceipt r;
    r.appName = "Firefox";
    r.deltaWatts = -3;
    r.minutesGained = 7;
    return r;
}

} // namespace

TEST(InterruptionNotices, EachQuitOutcomeReachesItsOperations) {
    const struct {
        const char* name;
        QuitFlow flow;
        std::string title;
        std::vector<std::string> log;
    } cases[] = {
        {"measured", QuitFlow::measured(receipt()), Strings::quitFlowMeasuredTitle("3.0 W"),
         {"dismiss", "methodology minutes"}},
        {"refused", QuitFlow::refused("Firefox"), Strings::quitFlowRefusedTitle(),
         {"reveal Firefox", "force Firefox", "dismiss"}},
        {"inconclusive", QuitFlow::inconclusive("Firefox"), Strings::noticeInconclusiveTitle("Firefox"), {"dismiss"}},
        {"signal", QuitFlow::confirmSignal("backupd"), Strings::noticeSignalTitle("backupd"), {"confirm", "cancel"}},
        {"gone", QuitFlow::gone("backupd"), Strings::quitFlowGoneTitle("backupd"), {"dismiss"}},
        {"not allowed", QuitFlow::notAllowed("Xorg"), Strings::quitFlowNotAllowedTitle(), {"dismiss"}},
    };
    for (const auto& c : cases) {
        Calls calls;
        const auto notice = InterruptionNotices::quitFlow(c.flow, calls.quit());
        EXPECT_EQ(notice.title, c.title) << c.name;
        pressAll(notice);
        EXPECT_EQ(calls.log, c.log) << c.name;
    }
    // Where nothing can bring an application forward, "Show it" is not offered.
    Calls calls;
    auto actions = calls.quit();
    // With revealApp cleared, the refused notice builds without the reveal button, and only force
    // and dismiss remain.
    actions.revealApp = nullptr;
    const auto refused = InterruptionNotices::quitFlow(QuitFlow::refused("Firefox"), std::move(actions));
    pressAll(refused);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"force Firefox", "dismiss"}));
}

TEST(InterruptionNotices, AnnouncementActionsDismissFirst) {
    Calls review;
    // Review{63, 12} highlights 63 as "1 hr, 3 min". In both notices a dismiss is logged before
    // share or the methodology link, and a plain dismiss follows.
    const auto notice = InterruptionNotices::announcement(AnnouncementService::Review{63, 12}, review.announcement());
    EXPECT_EQ(notice.titleHighlight, "1 hr, 3 min");
    pressAll(notice);
    EXPECT_EQ(review.log, (std::vector<std::string>{"dismiss", "share", "dismiss"}));

    Calls history;
    pressAll(InterruptionNotices::announcement(AnnouncementService::HistoryRecovered{}, history.announcement()));
    EXPECT_EQ(history.log, (std::vector<std::string>{"dismiss", "methodology changes", "dismiss"}));
}

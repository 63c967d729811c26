/*
 * Checks how each notification-centre authorization status maps to a yes/no permission and to a
 * NotifyAuth stage, and that no answer is cached between calls. The fake centre answers at once,
 * so the optionals filled by the callbacks can be read right after each call.
 */
#include <gtest/gtest.h>

#include <optional>

#include "FakeNotificationCenter.h"
#include "core/alerts/NotificationAuthorization.h"

namespace vantorel {
namespace {

using A = NotificationCenter::Authorization;

TEST(NotificationAuthorizationTest, EveryStatusMapsToItsPermissionAndStage) {
    struct Case {
        A status;
        bool allowed;
        NotifyAuth stage;
    };
    const Case cases[] = {
        {A::authorized, true, NotifyAuth::granted},    {A::provisional, true, NotifyAuth::granted},
        {A::ephemeral, true, NotifyAuth::granted},     {A::denied, false, NotifyAuth::denied},
        {A::notDetermined, true, NotifyAuth::unknown}, // undecided: allowed, yet not granted
    };
    // A fresh fake centre per case keeps one status from leaking into the next; an empty optional
    // in the check means the callback never ran.
    for (const auto& c : cases) {
        FakeNotificationCenter center;
        center.status = c.status;
        std::optional<bool> allowed;
        std::optional<NotifyAuth> stage;
        NotificationAuthorization::isAllowed(center, [&](bool a) { allowed = a; });
        NotificationAuthorization::stage(center, [&](NotifyAuth s) { stage = s; });
        EXPECT_EQ(allowed, c.allowed) << static_cast<int>(c.status);
        EXPECT_EQ(stage, c.stage) << static_cast<int>(c.status);
    }
}

// The status changes between two calls, so getting {false, true} proves the second call asked the
// centre again instead of reusing the first answer.
TEST(NotificationAuthorizationTest, AsksTheCentreAgainAtEveryCall) {
    FakeNotificationCenter center;
    center.status = A::denied;
    std::vector<bool> answers;
    NotificationAuthorization::isAllowed(center, [&](bool a) { answers.push_back(a); });
    center.status = A::authorized;
    NotificationAuthorization::isAllowed(center, [&](bool a) { answers.push_back(a); });
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

} // namespace
} // namespace vantorel

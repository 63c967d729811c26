#include "core/alerts/NotificationActionHandler.h"

#include <optional>

#include "core/alerts/NotificationFunnel.h"
#include "core/text/Strings.h"

namespace vantorel {

namespace {

std::optional<std::string> info(const NotificationCenter::Request& request, const char* key) {
    const auto& map = request.content.userInfo;
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

} // namespace

NotificationActionHandler::NotificationActionHandler(NotificationRouter& router, NotificationFunnel* funnel,
                                                     std::function<void(const std::string&)> openNight,
                                                     std::function<void(const std::string&)> quit,
                                                     Executor& mainExecutor)
    : router_(router), funnel_(funnel), openNight_(std::move(openNight)), quit_(std::move(quit)),
      main_(mainExecutor) {}

void NotificationActionHandler::registerIn(NotificationCenter& center) {
    center.setCategories({
        {drainCategory, {{quitAction, Strings::actionQuit()}}},
        {nightCategory, {}},
    });
    center.setDelegate(this);
}

NotificationPolicy::Kind NotificationActionHandler::kind(const NotificationCenter::Request& request) {
    const auto& category = request.content.categoryIdentifier;
    if (category == nightCategory) return NotificationPolicy::Kind::night;
    if (category == drainCategory) return NotificationPolicy::Kind::drain;
    return NotificationPolicy::Kind::adapter;
}

void NotificationActionHandler::didReceive(const NotificationCenter::Response& response,
                                           std::function<void()> completion) {
    const auto groupID = info(response.request, groupIDKey);
    const auto groupName = info(response.request, groupNameKey);
    const bool isQuit = response.actionIdentifier == quitAction;
    const bool isTap = response.actionIdentifier == NotificationCenter::defaultActionIdentifier;

    if ((isQuit || isTap) && funnel_) funnel_->noteNotificationTapped(kind(response.request));

    if (isQuit) {
        if (groupName && quit_) main_.post([quit = quit_, name = *groupName] { quit(name); });
    } else if (isTap) {
        if (const auto night = info(response.request, nightGapIDKey)) {
            if (openNight_) main_.post([open = openNight_, id = *night] { open(id); });
        } else {
            main_.post([&router = router_, groupID] { router.openStats(groupID); });
        }
    }
    if (completion) completion();
}

} // namespace vantorel

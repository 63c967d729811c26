#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/alerts/NotificationCenter.h"
#include "core/alerts/NotificationPolicy.h"
#include "core/alerts/NotificationRouter.h"
#include "core/alerts/QuitTarget.h"
#include "core/support/Executor.h"

namespace vantorel {

class NotificationFunnel;

// Registers the notification categories and turns the user's answer into an
// effect: quit the named group, open the reported night, or open the
// statistics window. Every effect runs as a task on the main executor.
class NotificationActionHandler final : public NotificationCenter::Delegate {
public:
    static constexpr const char* drainCategory = "vantorel.drain";
    static constexpr const char* nightCategory = "vantorel.night";
    static constexpr const char* quitAction = "vantorel.quit";
    static constexpr const char* groupIDKey = "groupID";
    static constexpr const char* groupNameKey = "groupName";
    static constexpr const char* nightGapIDKey = "nightGapID";
    // The named application as it was measured, so that its Quit reaches it
    // and nothing that took its place since.
    static constexpr const char* bundleIDsKey = "bundleIDs";
    static constexpr const char* processesKey = "processes";

    using Quit = std::function<void(const QuitTarget&)>;

    // `quit` takes the application the notification named; `openNight` a
    // night's gap identity. The funnel and openNight may be absent.
    NotificationActionHandler(NotificationRouter& router, NotificationFunnel* funnel,
                              std::function<void(const std::string&)> openNight, Quit quit, Executor& mainExecutor);
    NotificationActionHandler(const NotificationActionHandler&) = delete;
    NotificationActionHandler& operator=(const NotificationActionHandler&) = delete;

    // The drain category with its quit action and the night category without
    // one; then this handler becomes the centre's delegate.
    void registerIn(NotificationCenter& center);

    void didReceive(const NotificationCenter::Response& response, std::function<void()> completion) override;

    // By category: night, drain, anything else adapter.
    static NotificationPolicy::Kind kind(const NotificationCenter::Request& request);

    // The hungry-application notification's user information for the application.
    static std::map<std::string, std::string> drainInfo(const QuitTarget& target);
    // The application a notification names; absent without its name.
    static std::optional<QuitTarget> quitTarget(const NotificationCenter::Request& request);

private:
    NotificationRouter& router_;
    NotificationFunnel* funnel_;
    std::function<void(const std::string&)> openNight_;
    Quit quit_;
    Executor& main_;
};

} // namespace vantorel

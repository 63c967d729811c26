#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vantorel {

// The desktop's notification service as the alerts see it: categories with
// their actions, an authorisation state, immediate requests and a delegate
// that hears the user's answer. Callbacks may come on any thread; callers
// move back to the main thread themselves.
class NotificationCenter {
public:
    // The identifier a tap on the notification itself arrives with.
    static constexpr const char* defaultActionIdentifier = "default";
    // The identifier of a notification closed without an action.
    static constexpr const char* dismissActionIdentifier = "dismiss";

    enum class Authorization { notDetermined, denied, authorized, provisional, ephemeral };

    struct Action {
        std::string identifier;
        std::string title;
        bool operator==(const Action&) const = default;
    };
    struct Category {
        std::string identifier;
        std::vector<Action> actions;
        bool operator==(const Category&) const = default;
    };
    struct Content {
        std::string title;
        std::string body;
        std::string categoryIdentifier; // empty: no category
        std::map<std::string, std::string> userInfo;
        bool operator==(const Content&) const = default;
    };
    struct Request {
        std::string identifier;
        Content content;
        bool operator==(const Request&) const = default;
    };
    struct Response {
        std::string actionIdentifier;
        Request request;
        bool operator==(const Response&) const = default;
    };
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // The completion must be called once the response is taken.
        virtual void didReceive(const Response& response, std::function<void()> completion) = 0;
    };

    virtual ~NotificationCenter() = default;

    // Replaces any earlier set.
    virtual void setCategories(std::vector<Category> categories) = 0;
    // Not owned; null removes it.
    virtual void setDelegate(Delegate* delegate) = 0;
    virtual void authorizationStatus(std::function<void(Authorization)> reply) = 0;
    virtual void requestAuthorization(std::function<void(bool granted)> reply) = 0;
    // Shows the request at once.
    virtual void add(Request request) = 0;

    // Authorised and provisional count as granted; not yet determined asks
    // once; anything else is not granted.
    void requestPermissionIfNeeded(std::function<void(bool granted)> reply);
};

} // namespace vantorel

/*
 * A NotificationCenter test double whose public fields let tests set the authorisation status and
 * inspect what the code under test registered. Every reply is given synchronously, inside the
 * call. When granting is on, requestAuthorization switches status to authorized before replying,
 * so later status queries see the grant.
 */
#pragma once

#include <optional>
#include <vector>

#include "core/alerts/NotificationCenter.h"

namespace vantorel {

// Answers at once with a set authorisation and keeps what it is given.
class FakeNotificationCenter final : public NotificationCenter {
public:
    Authorization status = Authorization::authorized;
    bool grantOnRequest = true;
    int authorizationRequests = 0;
    std::vector<Category> categories;
    Delegate* delegate = nullptr;
    std::vector<Request> requests;

    void setCategories(std::vector<Category> c) override { categories = std::move(c); }
    void setDelegate(Delegate* d) override { delegate = d; }
    void authorizationStatus(std::function<void(Authorization)> reply) override { reply(status); }
    void requestAuthorization(std::function<void(bool)> reply) override {
        ++authorizationRequests;
        // When granting is off, status keeps its old value; only the reply reports false.
        if (grantOnRequest) status = Authorization::authorized;
        reply(grantOnRequest);
    }
    void add(Request request) override { requests.push_back(std::move(request)); }
};

} // namespace vantorel

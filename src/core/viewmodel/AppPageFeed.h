#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/domain/AppHistory.h"
#include "core/domain/QuitReceipt.h"
#include "core/viewmodel/AppHistoryGate.h"

namespace vantorel {

class AppHistoryModel;

// The application page's two late inputs: the group's recent history and
// the application's last measured quit. Both are asked for the open group
// and let through only while that group's page is still open; a delivery
// for a group the user has left, an older request, or a closed page is
// dropped, and nothing reaches a feed that is gone. Main thread only.
class AppPageFeed {
public:
    using BuildHistory = std::function<void(const std::string& groupKey, std::function<void(AppHistory)> completion)>;
    using FindReceipt =
        std::function<void(const std::string& appName, std::function<void(std::optional<QuitReceipt>)> completion)>;

    // Either source may be empty: the page then keeps the empty history or no receipt.
    AppPageFeed(BuildHistory history, FindReceipt receipt, std::function<void()> changed);
    ~AppPageFeed();
    AppPageFeed(const AppPageFeed&) = delete;
    AppPageFeed& operator=(const AppPageFeed&) = delete;

    // The history model's build over the span it suggests for the page.
    static BuildHistory from(AppHistoryModel& model);

    // A page of this group comes on screen: it starts from the empty history.
    void open(const std::string& groupID, const std::string& appName);
    // The same page asks again (the live list moved); what it shows stays
    // until the answer arrives.
    void reload();
    // The page left the screen.
    void close();

    const std::optional<std::string>& groupID() const { return groupID_; }
    const AppHistory& history() const { return history_; }
    const std::optional<QuitReceipt>& receipt() const { return receipt_; }

private:
    void request();

    BuildHistory buildHistory_;
    FindReceipt findReceipt_;
    std::function<void()> changed_;
    AppHistoryGate historyGate_;
    AppHistoryGate receiptGate_;
    std::optional<std::string> groupID_;
    std::string appName_;
    AppHistory history_ = AppHistory::empty();
    std::optional<QuitReceipt> receipt_;
    // Completions hold this weakly: once the feed is gone they do nothing.
    std::shared_ptr<AppPageFeed*> self_;
};

} // namespace vantorel

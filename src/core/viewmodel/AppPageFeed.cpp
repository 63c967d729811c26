/*
 * Fetches the open page's history and quit receipt through two optional callbacks. Each request
 * takes a ticket from its own gate. A completion applies its result only if the feed still exists,
 * which it checks through a weak reference to self_, and only if the gate still admits that
 * ticket. close clears the group and closes both gates, and the destructor runs it, so late
 * answers are dropped.
 */
#include "core/viewmodel/AppPageFeed.h"

#include "core/viewmodel/AppHistoryModel.h"

namespace vantorel {

// self_ owns a pointer to this feed; when the feed is destroyed self_ goes with it, and the weak
// copies held by completions expire.
AppPageFeed::AppPageFeed(BuildHistory history, FindReceipt receipt, std::function<void()> changed)
    : buildHistory_(std::move(history)),
      findReceipt_(std::move(receipt)),
      changed_(std::move(changed)),
      self_(std::make_shared<AppPageFeed*>(this)) {}

AppPageFeed::~AppPageFeed() { close(); }

// Captures the model by reference, so the model must outlive the returned function.
AppPageFeed::BuildHistory AppPageFeed::from(AppHistoryModel& model) {
    return [&model](const std::string& groupKey, std::function<void(AppHistory)> completion) {
        model.buildAppHistory(groupKey, model.appHistoryInterval(), std::move(completion));
    };
}

// State is reset before requesting, so the page shows the empty history and no receipt until
// answers arrive.
void AppPageFeed::open(const std::string& groupID, const std::string& appName) {
    groupID_ = groupID;
    appName_ = appName;
    history_ = AppHistory::empty();
    receipt_.reset();
    request();
}

// Ignored while no page is open; the current history and receipt stay until replaced.
void AppPageFeed::reload() {
    if (groupID_) request();
}

void AppPageFeed::close() {
    groupID_.reset();
    historyGate_.close();
    receiptGate_.close();
}

// Relies on groupID_ being set, which open and reload guarantee. The receipt is looked up by
// application name, but its ticket is still tied to the group.
void AppPageFeed::request() {
    const std::weak_ptr<AppPageFeed*> weak = self_;
    if (buildHistory_) {
        const auto ticket = historyGate_.request(*groupID_);
        buildHistory_(*groupID_, [weak, ticket](AppHistory history) {
            const auto self = weak.lock();
            if (!self || !(*self)->historyGate_.admit(ticket)) return;
            (*self)->history_ = std::move(history);
            if ((*self)->changed_) (*self)->changed_();
        });
    }
    if (findReceipt_) {
        const auto ticket = receiptGate_.request(*groupID_);
        findReceipt_(appName_, [weak, ticket](std::optional<QuitReceipt> receipt) {
            const auto self = weak.lock();
            if (!self || !(*self)->receiptGate_.admit(ticket)) return;
            (*self)->receipt_ = std::move(receipt);
            if ((*self)->changed_) (*self)->changed_();
        });
    }
}

} // namespace vantorel

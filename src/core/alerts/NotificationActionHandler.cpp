/*
 * Registers the two notification categories, writes and reads back the user information of a drain
 * notification, and turns each response into a task on the main executor. drainInfo joins bundle
 * identifiers with newlines and processes as space-separated pid:start pairs; quitTarget splits
 * them back and drops malformed items. didReceive counts quits and taps, posts the effect, then
 * calls the completion at once.
 */
#include "core/alerts/NotificationActionHandler.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "core/alerts/NotificationFunnel.h"
#include "core/text/Strings.h"

namespace vantorel {

namespace {

// A missing key gives nullopt; a present but empty value gives an empty string.
std::optional<std::string> info(const NotificationCenter::Request& request, const char* key) {
    const auto& map = request.content.userInfo;
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

// Empty pieces between adjacent separators survive ("a\n\nb" gives a, an empty piece, b), but a
// trailing separator adds none and an empty text gives no pieces. The views point into text, which
// must outlive them.
std::vector<std::string_view> split(const std::string& text, char separator) {
    std::vector<std::string_view> out;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find(separator);
        out.push_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return out;
}

// Succeeds only when the whole non-empty view parses and fits T: "12x" and "" both fail.
template <class T>
bool number(std::string_view text, T& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

NotificationActionHandler::NotificationActionHandler(NotificationRouter& router, NotificationFunnel* funnel,
                                                     std::function<void(const std::string&)> openNight, Quit quit,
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

// Identifiers that are empty or hold a newline are skipped, since newline is the joiner. Example:
// identifiers {"a", "", "b"} and processes (41, 900), (7, 12) give "a\nb" and "41:900 7:12".
std::map<std::string, std::string> NotificationActionHandler::drainInfo(const QuitTarget& target) {
    std::string ids;
    for (const auto& id : target.bundleIDs) {
        if (id.empty() || id.find('\n') != std::string::npos) continue;
        if (!ids.empty()) ids += '\n';
        ids += id;
    }
    std::string processes;
    for (const auto& p : target.processes) {
        if (!processes.empty()) processes += ' ';
        processes += std::to_string(p.pid) + ':' + std::to_string(p.startTicks);
    }
    return {{groupIDKey, target.groupID},
            {groupNameKey, target.name},
            {bundleIDsKey, ids},
            {processesKey, processes}};
}

// Only the name is required; a missing group ID reads as empty, and missing lists read as none.
std::optional<QuitTarget> NotificationActionHandler::quitTarget(const NotificationCenter::Request& request) {
    const auto name = info(request, groupNameKey);
    if (!name) return std::nullopt;
    QuitTarget target;
    target.name = *name;
    target.groupID = info(request, groupIDKey).value_or("");
    const std::string ids = info(request, bundleIDsKey).value_or("");
    for (const auto id : split(ids, '\n'))
        if (!id.empty()) target.bundleIDs.emplace_back(id);
    // "pid:start" pairs; anything else names no process.
    const std::string processes = info(request, processesKey).value_or("");
    // Keeps "41:900"; drops "41", "0:5", "41:9x" and the empty piece a doubled space leaves.
    for (const auto item : split(processes, ' ')) {
        const auto colon = item.find(':');
        ProcessIdentity p;
        if (colon != std::string_view::npos && number(item.substr(0, colon), p.pid) &&
            number(item.substr(colon + 1), p.startTicks) && p.pid > 0)
            target.processes.push_back(p);
    }
    return target;
}

// A notification without a group ID still opens the statistics window, with no application. Other
// actions, dismiss among them, reach only the completion.
void NotificationActionHandler::didReceive(const NotificationCenter::Response& response,
                                           std::function<void()> completion) {
    const auto groupID = info(response.request, groupIDKey);
    const bool isQuit = response.actionIdentifier == quitAction;
    const bool isTap = response.actionIdentifier == NotificationCenter::defaultActionIdentifier;

    if ((isQuit || isTap) && funnel_) funnel_->noteNotificationTapped(kind(response.request));

    if (isQuit) {
        if (auto target = quitTarget(response.request); target && quit_)
            main_.post([quit = quit_, target = std::move(*target)] { quit(target); });
    } else if (isTap) {
        // A night gap ID always wins over the statistics window; without an openNight callback the
        // tap then does nothing more.
        if (const auto night = info(response.request, nightGapIDKey)) {
            if (openNight_) main_.post([open = openNight_, id = *night] { open(id); });
        } else {
            main_.post([&router = router_, groupID] { router.openStats(groupID); });
        }
    }
    // Runs before the posted tasks, as soon as the response is taken.
    if (completion) completion();
}

} // namespace vantorel

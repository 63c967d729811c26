/*
 * Builds the settings window's screenshot scenes, one per tab and one per notification permission
 * state. Each scene holds a factory from window(); when called, it sets the shared demo model's
 * tab, sets the file-local notification center to the chosen permission and assembles a
 * SettingsView from hooks. The center is one static object, so each factory call overwrites the
 * status that the previous call left.
 */
#include "SettingsScenes.h"

#include "DemoModel.h"
#include "core/alerts/NotificationCenter.h"
#include "core/settings/UpdateService.h"
#include "core/viewmodel/ContentViewModel.h"
#include "desktop/settings/MethodologyView.h"
#include "desktop/settings/SettingsView.h"

namespace vantorel {

namespace {

// A notification center that keeps nothing. Categories, delegate and requests are dropped, the
// authorization status is answered at once with the stored value, and every permission request
// answers granted.
struct Center final : NotificationCenter {
    Authorization status = Authorization::authorized;
    void setCategories(std::vector<Category>) override {}
    void setDelegate(Delegate*) override {}
    void authorizationStatus(std::function<void(Authorization)> reply) override { reply(status); }
    void requestAuthorization(std::function<void(bool)> reply) override { reply(true); }
    void add(Request) override {}
};

// Returns a factory rather than a widget, so the model and center are set only when the scene is
// built. An empty permission means authorized, and withUpdates false gives the general tab a null
// update service.
std::function<QWidget*()> window(SettingsTab tab, bool withUpdates = false,
                                 std::optional<NotificationCenter::Authorization> permission = std::nullopt) {
    return [=] {
        auto& w = DemoModel::shared();
        // A function-local static, so one center is shared by every factory window() returns and
        // outlives each view that keeps its address in hooks.
        static Center center;
        // For settings-notifications-denied this becomes denied; scenes that pass no permission
        // reset it to authorized.
        center.status = permission.value_or(NotificationCenter::Authorization::authorized);
        w.model->settingsTab().set(tab);
        SettingsView::Hooks hooks;
        hooks.general.updates = withUpdates ? w.updates.get() : nullptr;
        hooks.general.shortVersion = "0.1.0";
        hooks.general.buildVersion = "100";
        hooks.notifications.notifications = &center;
        hooks.notifications.links = &w.model->systemLinks();
        hooks.methodologyPage = [](std::optional<MethodologyTopic> topic) -> QWidget* {
            return new MethodologyView(topic, true);
        };
        // Acts only on pages that are a MethodologyView; the qobject_cast yields null for any
        // other widget, which is then left alone.
        hooks.openTopic = [](QWidget* page, MethodologyTopic topic) {
            if (auto* view = qobject_cast<MethodologyView*>(page)) view->openTopic(topic);
        };
        return new SettingsView(*w.model, w.settings, hooks);
    };
}

} // namespace

std::vector<Scene> SettingsScenes::all() {
    using A = NotificationCenter::Authorization;
    return {
        {"settings-general", SettingsView::fixedWidth, window(SettingsTab::general)},
        {"settings-general-updates", SettingsView::fixedWidth, window(SettingsTab::general, true)},
        {"settings-notifications-granted", SettingsView::fixedWidth,
         window(SettingsTab::notifications, false, A::authorized)},
        {"settings-notifications-unknown", SettingsView::fixedWidth,
         window(SettingsTab::notifications, false, A::notDetermined)},
        {"settings-notifications-denied", SettingsView::fixedWidth,
         window(SettingsTab::notifications, false, A::denied)},
        {"settings-measurements", SettingsView::fixedWidth, window(SettingsTab::methodology)},
    };
}

} // namespace vantorel

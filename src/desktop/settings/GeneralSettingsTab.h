#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/support/Observable.h"



namespace vantorel {

class AnalyticsConsent;
class AppSettings;
class ContentViewModel;
class DSInlineLink;
class DSLabel;
class DSSettingRow;
class DSSwitch;
class LaunchAtLogin;
class UpdateService;

// The first settings tab: devices that are away, launch at login, automatic
// update checks (only with an update service), anonymous statistics with the
// link to what is sent, erasing the measurements after a confirmation, and
// the privacy policy beside the version. Launch at login is read from the
// autostart entry when the tab is made and again after every change, so the
// switch always ends on what is really there.
class GeneralSettingsTab final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        UpdateService* updates = nullptr;            // none: no update row
        AnalyticsConsent* analyticsConsent = nullptr; // none: the switch only stores the setting
        LaunchAtLogin* launchAtLogin = nullptr;      // none: the switch stays off
        std::optional<std::string> shortVersion{};   // none: "—"
        std::optional<std::string> buildVersion{};
    };

    GeneralSettingsTab(AppSettings& settings, ContentViewModel& viewModel, std::function<void()> onOpenPrivacyText,
                       Services services, QWidget* parent = nullptr);

    DSSwitch* rememberedDevicesToggle() const { return rememberedDevices_; }
    DSSwitch* launchSwitch() const { return launchSwitch_; }
    DSSwitch* updatesSwitch() const { return updatesSwitch_; }
    DSSwitch* analyticsSwitch() const { return analyticsSwitch_; }
    DSInlineLink* privacyTextLink() const { return privacyTextLink_; }
    DSInlineLink* eraseLink() const { return eraseLink_; }
    DSSettingRow* eraseRow() const { return eraseRow_; }
    DSInlineLink* privacyPolicyLink() const { return privacyPolicyLink_; }
    DSLabel* versionLabel() const { return version_; }
    // The open erase confirmation, if any.
    QMessageBox* eraseConfirmation() const { return confirmation_.data(); }
    bool isConfirmingErase() const { return confirmation_ != nullptr; }
    // The tab's items top to bottom.
    std::vector<QWidget*> items() const { return items_; }

    static QString eraseDetail(const std::string& storageSize);

private:
    void setLaunchAtLogin(bool on);
    void confirmErase();
    void refreshEraseDetail();

    AppSettings& settings_;
    ContentViewModel& viewModel_;
    std::function<void()> onOpenPrivacyText_;
    Services services_;
    DSSwitch* rememberedDevices_ = nullptr;
    DSSwitch* launchSwitch_ = nullptr;
    DSSwitch* updatesSwitch_ = nullptr;
    DSSwitch* analyticsSwitch_ = nullptr;
    DSInlineLink* privacyTextLink_ = nullptr;
    DSInlineLink* eraseLink_ = nullptr;
    DSSettingRow* eraseRow_ = nullptr;
    DSInlineLink* privacyPolicyLink_ = nullptr;
    DSLabel* version_ = nullptr;
    QPointer<QMessageBox> confirmation_;
    std::vector<QWidget*> items_;
    std::vector<Subscription> subscriptions_;
};

} // namespace vantorel

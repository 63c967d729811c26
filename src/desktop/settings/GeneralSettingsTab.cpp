/*
 * Builds the general settings tab as a column of rows inside a SettingsTabBody, recording each
 * top-level item in items_. Switches write straight to AppSettings, the launch-at-login service,
 * the updater or the analytics consent; the two backed by observable settings also subscribe to
 * them, so a change made elsewhere moves the switch. The erase row's detail follows the journal's
 * storage bytes, and erasing goes through a non-blocking confirmation box that confirmation_
 * tracks so only one is open at a time. The subscriptions live in subscriptions_ for the tab's
 * lifetime.
 */
#include "desktop/platform/QtText.h"
#include "desktop/settings/GeneralSettingsTab.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/analytics/AnalyticsConsent.h"
#include "core/design/DSText.h"
#include "core/settings/AppSettings.h"
#include "core/settings/LaunchAtLogin.h"
#include "core/settings/UpdateService.h"
#include "core/text/Strings.h"
#include "core/viewmodel/ContentViewModel.h"
#include "core/viewmodel/JournalModel.h"
#include "core/viewmodel/SystemLinks.h"
#include "desktop/design/DSInlineLink.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSSettingRow.h"
#include "desktop/design/DSSettingsGroup.h"
#include "desktop/design/DSSwitch.h"
#include "desktop/settings/SettingsTabBody.h"

namespace vantorel {

namespace {

// A link at its natural width at the leading edge of a full-width line.
QWidget* leading(QWidget* item) {
    // The stretch after the item takes the spare width, so the link keeps its size hint instead of
    // spanning the line.
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(item);
    row->addStretch(1);
    return line;
}

} // namespace

// With no known size (an empty string) the detail leaves the size out instead of showing an empty
// figure.
QString GeneralSettingsTab::eraseDetail(const std::string& storageSize) {
    return storageSize.empty() ? q(Strings::settingsEraseDetail()) : q(Strings::settingsEraseDetailSized(storageSize));
}

GeneralSettingsTab::GeneralSettingsTab(AppSettings& settings, ContentViewModel& viewModel,
                                       std::function<void()> onOpenPrivacyText, Services services, QWidget* parent)
    : QWidget(parent), settings_(settings), viewModel_(viewModel), onOpenPrivacyText_(std::move(onOpenPrivacyText)),
      services_(std::move(services)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new SettingsTabBody;
    outer->addWidget(body);
    // Items go to the body and to items_ in the same order, which is the order items() reports.
    auto add = [&](QWidget* item) {
        body->addItem(item);
        items_.push_back(item);
    };

    // 1. Devices that are away: a switch like every other row's, so the
    // settings read as one list of on/off choices.
    rememberedDevices_ = new DSSwitch(settings_.showsRememberedDevices.get());
    // It listens to clicked, not toggled, so only the user's click writes the setting; the
    // subscription's setChecked does not emit clicked, so there is no write loop.
    connect(rememberedDevices_, &QAbstractButton::clicked, this,
            [this](bool on) { settings_.showsRememberedDevices.set(on); });
    subscriptions_.push_back(settings_.showsRememberedDevices.subscribe(
        [control = rememberedDevices_](const bool& on) { control->setChecked(on); }));
    add(new DSSettingRow(q(Strings::settingsRememberedDevices()), q(Strings::settingsRememberedDevicesDetail()),
                         rememberedDevices_));

    // 2. Launch at login, as the autostart entry says.
    launchSwitch_ = new DSSwitch(services_.launchAtLogin && services_.launchAtLogin->isEnabled());
    connect(launchSwitch_, &QAbstractButton::clicked, this, [this](bool on) { setLaunchAtLogin(on); });
    add(new DSSettingRow(q(Strings::menuLaunchAtLogin()), q(Strings::settingsLaunchDetail()), launchSwitch_));

    // 3. Automatic update checks: the updater's own flag, read when the row is made.
    if (services_.updates) {
        // Read once; nothing here follows later changes to the updater's flag.
        updatesSwitch_ = new DSSwitch(services_.updates->checksAutomatically());
        connect(updatesSwitch_, &QAbstractButton::clicked, this,
                [this](bool on) { services_.updates->setChecksAutomatically(on); });
        add(new DSSettingRow(q(Strings::settingsUpdates()), q(Strings::settingsUpdatesDetail()), updatesSwitch_));
    }

    // 4. Privacy.
    auto* privacy = new DSSettingsGroup(q(Strings::settingsGroupPrivacy()));
    analyticsSwitch_ = new DSSwitch(settings_.analyticsEnabled.get());
    // With a consent service the change goes through it; without one the setting is written
    // directly.
    connect(analyticsSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
        if (services_.analyticsConsent) services_.analyticsConsent->setEnabled(on);
        else settings_.analyticsEnabled.set(on);
    });
    subscriptions_.push_back(settings_.analyticsEnabled.subscribe(
        [control = analyticsSwitch_](const bool& on) { control->setChecked(on); }));
    privacy->addRow(new DSSettingRow(q(Strings::settingsAnalytics()), q(Strings::settingsAnalyticsDetail()),
                                     analyticsSwitch_));
    privacyTextLink_ = new DSInlineLink(q(Strings::settingsAnalyticsLink()));
    connect(privacyTextLink_, &QAbstractButton::clicked, this, [this] {
        if (onOpenPrivacyText_) onOpenPrivacyText_();
    });
    privacy->addRow(leading(privacyTextLink_));
    add(privacy);

    // 5. Erasing, after a confirmation.
    eraseLink_ = new DSInlineLink(q(Strings::settingsEraseAction()));
    connect(eraseLink_, &QAbstractButton::clicked, this, [this] { confirmErase(); });
    eraseRow_ = new DSSettingRow(q(Strings::settingsEraseTitle()), eraseDetail(viewModel_.journal().storageSize()),
                                 eraseLink_);
    // The store's size arrives from the journal's queue, after an erase too.
    subscriptions_.push_back(viewModel_.journal().storageBytes().subscribe([this](const auto&) { refreshEraseDetail(); }));
    add(eraseRow_);

    // 6. Footer: the privacy policy and the version.
    auto* footer = new QWidget;
    auto* line = new QHBoxLayout(footer);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    if (viewModel_.systemLinks().isAvailable(SystemLinks::Link::privacyPolicy)) {
        privacyPolicyLink_ = new DSInlineLink(q(Strings::settingsPrivacyPolicy()));
        connect(privacyPolicyLink_, &QAbstractButton::clicked, this,
                [this] { viewModel_.systemLinks().open(SystemLinks::Link::privacyPolicy); });
        line->addWidget(privacyPolicyLink_, 0, Qt::AlignVCenter);
    }
    // A missing or empty version shows as a dash; for example, a short version with an empty build
    // version shows the short version and a dash.
    auto shown = [](const std::optional<std::string>& v) { return v && !v->empty() ? *v : std::string("—"); };
    version_ = new DSLabel(q(Strings::settingsAboutVersion(shown(services_.shortVersion), shown(services_.buildVersion))),
                           DSText::subheadline, DSColor::textTertiary);
    line->addWidget(version_, 0, Qt::AlignVCenter);
    line->addStretch(1);
    add(footer);
}

void GeneralSettingsTab::setLaunchAtLogin(bool on) {
    // A failure is not reported: the switch springs back to what is there.
    if (services_.launchAtLogin) {
        if (on) services_.launchAtLogin->enable();
        else services_.launchAtLogin->disable();
    }
    // The state is read back from the service instead of using `on`, so a failed enable or disable
    // leaves the switch on the real state; with no service it always ends off.
    launchSwitch_->setChecked(services_.launchAtLogin && services_.launchAtLogin->isEnabled());
}

void GeneralSettingsTab::confirmErase() {
    // A second click while a confirmation is open does nothing; the QPointer clears when the box
    // deletes itself on close, so the next click opens a new one.
    if (confirmation_) return;
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(q(Strings::settingsEraseConfirm()));
    box->setInformativeText(q(Strings::settingsEraseConfirmDetail()));
    auto* erase = box->addButton(q(Strings::settingsEraseAction()), QMessageBox::DestructiveRole);
    auto* cancel = box->addButton(q(Strings::actionCancel()), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so Enter or Esc never erases.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Only the erase button starts the erase; closing the box any other way just deletes it.
    connect(erase, &QAbstractButton::clicked, this, [this] { viewModel_.eraseMeasurements(); });
    confirmation_ = box;
    // Not exec(): the window stays responsive and the erase runs off the main thread.
    box->open();
}

void GeneralSettingsTab::refreshEraseDetail() {
    // detailLabel() may be null, and then nothing is updated.
    if (auto* detail = eraseRow_->detailLabel()) detail->setText(eraseDetail(viewModel_.journal().storageSize()));
}

} // namespace vantorel

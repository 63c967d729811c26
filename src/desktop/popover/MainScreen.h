#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "core/support/Observable.h"
#include "core/viewmodel/InterruptionNotices.h"
#include "core/viewmodel/PopoverScreenChoice.h"
#include "desktop/popover/GearMenu.h"

class QVariantAnimation;

namespace vantorel {

class AnnouncementService;
class AppSettings;
class ChargingScreen;
class ContentViewModel;
class LiveSampleService;
class PopoverHeader;
class PopoverNavigation;
class ScreenFade;
struct ChargingScreenModel;
struct DSMotion;

// The popover's one screen under its header, chosen again whenever a value
// it reads changes. A change of screen replaces the body; a change within
// the same screen updates it. Between two power-source screens the old one
// fades out and the height follows with the screen motion; a header that
// gains or loses a row moves the height with the height motion. The quit
// and announcement screens come and go without animation.
class MainScreen final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        LiveSampleService* liveSample = nullptr;     // none: no live figures on the adapter
        std::function<void()> checkForUpdates = {}; // none: no updates item in the gear menu
        AnnouncementService* announcements = nullptr; // none: no announcements
        // The quit the user asked for, if one is to be shown, and who tells
        // of its changes (the screen follows them at once). None: no quit screens.
        std::function<std::optional<QuitFlow>()> quitFlow = {};
        std::function<Subscription(std::function<void()>)> observeQuitFlow = {};
        InterruptionNotices::QuitActions quitActions = {};
        std::function<void()> share = {};
    };

    MainScreen(ContentViewModel& model, PopoverNavigation& navigation, Services services, QWidget* parent = nullptr);

    // The quit screens over the model: the flow to show, its changes, its actions.
    static void showQuitsOf(ContentViewModel& model, Services& services);
    ~MainScreen() override;

    PopoverScreenChoice::Kind kind() const { return kind_; }
    PopoverHeader& header() const { return *header_; }
    QWidget* body() const { return body_; }
    ChargingScreen* chargingScreen() const;

    // Reads the model again.
    void refresh();

    // The height the screen takes now, and the one its content asks for.
    int shownHeight() const;
    int contentHeight() const;
    // The running height change, and the picture of the screen before a
    // switch while it fades out; none when nothing moves.
    QVariantAnimation* heightMotion() const;
    ScreenFade* fade() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    PopoverHeaderModel headerFor(PopoverScreenChoice::Kind kind) const;
    QWidget* bodyFor(PopoverScreenChoice::Kind kind);
    ChargingScreenModel chargingModel() const;
    // Follows the content's height: with `motion` from where it stands, else at once.
    void followHeight(const DSMotion* motion);
    void placeContent();

    ContentViewModel& model_;
    PopoverNavigation& navigation_;
    Services services_;
    QWidget* content_ = nullptr;
    PopoverHeader* header_ = nullptr;
    QWidget* body_ = nullptr;
    PopoverScreenChoice::Kind kind_ = PopoverScreenChoice::Kind::reading;
    std::optional<int> screenKey_;
    std::string headerRows_;
    // What the current body was built for, so an unchanged flow or
    // announcement keeps its notice.
    std::optional<QuitFlow> shownFlow_;
    std::optional<AnnouncementService::Announcement> shownAnnouncement_;
    QVariantAnimation* motion_ = nullptr;
    int fromHeight_ = 0;
    int toHeight_ = 0;
    int shownHeight_ = 0;
    QPointer<ScreenFade> fade_;
    std::vector<Subscription> subscriptions_;
};

} // namespace vantorel

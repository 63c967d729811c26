#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "core/support/Observable.h"
#include "core/viewmodel/InterruptionNotices.h"
#include "core/viewmodel/PopoverScreenChoice.h"
#include "desktop/popover/GearMenu.h"

namespace vantorel {

class AnnouncementService;
class ContentViewModel;
class LiveSampleService;
class PopoverHeader;
class PopoverNavigation;

// The popover's one screen under its header, chosen again whenever a value
// it reads changes. A change of screen replaces the body; a change within
// the same screen only updates the header.
class MainScreen final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        LiveSampleService* liveSample = nullptr;     // none: no live figures on the adapter
        std::function<void()> checkForUpdates = {}; // none: no updates item in the gear menu
        AnnouncementService* announcements = nullptr; // none: no announcements
        // The quit the user asked for, if one is to be shown; call refresh()
        // when it changes. None: no quit screens.
        std::function<std::optional<QuitFlow>()> quitFlow = {};
        InterruptionNotices::QuitActions quitActions = {};
        std::function<void()> share = {};
    };

    MainScreen(ContentViewModel& model, PopoverNavigation& navigation, Services services, QWidget* parent = nullptr);
    ~MainScreen() override;

    PopoverScreenChoice::Kind kind() const { return kind_; }
    PopoverHeader& header() const { return *header_; }
    QWidget* body() const { return body_; }

    // Reads the model again.
    void refresh();

private:
    PopoverHeaderModel headerFor(PopoverScreenChoice::Kind kind) const;
    QWidget* bodyFor(PopoverScreenChoice::Kind kind);

    ContentViewModel& model_;
    PopoverNavigation& navigation_;
    Services services_;
    PopoverHeader* header_ = nullptr;
    QWidget* body_ = nullptr;
    PopoverScreenChoice::Kind kind_ = PopoverScreenChoice::Kind::reading;
    std::optional<int> screenKey_;
    // What the current body was built for, so an unchanged flow or
    // announcement keeps its notice.
    std::optional<QuitFlow> shownFlow_;
    std::optional<AnnouncementService::Announcement> shownAnnouncement_;
    std::vector<Subscription> subscriptions_;
};

} // namespace vantorel

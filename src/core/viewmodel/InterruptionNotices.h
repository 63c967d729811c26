#pragma once

#include <functional>
#include <string>

#include "core/settings/AnnouncementService.h"
#include "core/settings/MethodologyTopic.h"
#include "core/viewmodel/PopoverNotice.h"
#include "core/viewmodel/QuitFlow.h"

namespace vantorel {

// The notices that take the popover's place for a quit the user asked for
// and for a one-time announcement, with their actions wired to the
// operations given. Every announcement action dismisses it first.
struct InterruptionNotices {
    struct QuitActions {
        std::function<void()> dismissQuitFlow{};
        std::function<void(const std::string& appName)> revealApp{}; // none: no "Show it"
        std::function<void(const std::string& appName)> forceQuit{};
        std::function<void()> confirmSignalQuit{};
        std::function<void()> cancelSignalQuit{};
        std::function<void(MethodologyTopic)> openMethodology{};
    };
    struct AnnouncementActions {
        std::function<void(const AnnouncementService::Announcement&)> dismiss{};
        std::function<void()> share{};
        std::function<void(MethodologyTopic)> openMethodology{};
    };

    static PopoverNotice quitFlow(const QuitFlow& flow, QuitActions actions);
    static PopoverNotice announcement(const AnnouncementService::Announcement& announcement,
                                      AnnouncementActions actions);
};

} // namespace vantorel

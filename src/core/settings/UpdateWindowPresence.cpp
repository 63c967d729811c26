/*
 * Turns the updater's window events into the program's opened, closed and activate callbacks; a
 * callback that is empty is skipped.
 */
#include "core/settings/UpdateWindowPresence.h"

namespace vantorel {

UpdateWindowPresence::UpdateWindowPresence(std::function<void()> opened, std::function<void()> closed,
                                           std::function<void()> activate)
    : opened_(std::move(opened)), closed_(std::move(closed)), activate_(std::move(activate)) {}

void UpdateWindowPresence::willShowModalAlert() {
    // Opened comes before activate, so the window is counted before the program comes to the
    // front.
    if (opened_) opened_();
    if (activate_) activate_();
}

void UpdateWindowPresence::didShowModalAlert() {
    if (closed_) closed_();
}

void UpdateWindowPresence::willHandleShowingUpdate(bool handlesShowingUpdate) {
    // The flag pairs one opened with one closed: a repeated call before the session ends, or a
    // false argument, reports nothing.
    if (!handlesShowingUpdate || isShowingUpdate_) return;
    isShowingUpdate_ = true;
    if (opened_) opened_();
}

void UpdateWindowPresence::willFinishUpdateSession() {
    // A session that never showed the update window sends no closed.
    if (!isShowingUpdate_) return;
    isShowingUpdate_ = false;
    if (closed_) closed_();
}

} // namespace vantorel

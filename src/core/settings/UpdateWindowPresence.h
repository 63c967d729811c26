#pragma once

#include <functional>

namespace vantorel {

// Counts the updater's windows as open windows of the program: a modal alert
// from just before it appears until it is done (and brings the program to
// the front), the update window from the moment it is shown until its session
// ends, and that one never twice. Every callback arrives on the main thread.
class UpdateWindowPresence {
public:
    UpdateWindowPresence(std::function<void()> opened, std::function<void()> closed, std::function<void()> activate);
    UpdateWindowPresence(const UpdateWindowPresence&) = delete;
    UpdateWindowPresence& operator=(const UpdateWindowPresence&) = delete;

    void willShowModalAlert();
    void didShowModalAlert();
    // `handlesShowingUpdate`: the updater's own window shows the update.
    void willHandleShowingUpdate(bool handlesShowingUpdate);
    void willFinishUpdateSession();

    bool isShowingUpdate() const { return isShowingUpdate_; }

private:
    std::function<void()> opened_;
    std::function<void()> closed_;
    std::function<void()> activate_;
    bool isShowingUpdate_ = false;
};

} // namespace vantorel

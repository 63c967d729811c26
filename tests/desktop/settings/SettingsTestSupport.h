/*
 * Provides test doubles and setup for the settings tests: a launcher that treats programs in a set
 * as installed and records each launch, a notification center that holds status replies until
 * answer() releases them, a fixture that builds a ModelFixture on a GNOME desktop wired to that
 * launcher, and spin(), which drains queued Qt work. The fixture hands the model its launcher by
 * address, so the launcher must outlive the model.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/alerts/NotificationCenter.h"
#include "core/platform/LinkLauncher.h"
#include "core/viewmodel/ModelFixture.h"
#include "support/QtTestApp.h"

namespace vantorel::testing {

// Installed programs from a set; records every launch.
struct RecordingLauncher final : LinkLauncher {
    std::set<std::string> installed;
    std::vector<std::vector<std::string>> launched;
    bool isInstalled(const std::string& program) const override { return installed.count(program) > 0; }
    bool launch(const std::string& program, const std::vector<std::string>& arguments) override {
        // Each record is the program followed by its arguments, so launch("/usr/bin/xdg-open",
        // {"a"}) stores {"/usr/bin/xdg-open", "a"}.
        std::vector<std::string> line{program};
        line.insert(line.end(), arguments.begin(), arguments.end());
        launched.push_back(line);
        // Reports success for every program, whether or not it is in installed.
        return true;
    }
};

// Answers the permission question when told to, like a server on the bus.
struct DeferredNotificationCenter final : NotificationCenter {
    Authorization status = Authorization::authorized;
    std::vector<std::function<void(Authorization)>> pending;
    // Counts every status query, including those whose reply is still pending.
    int asked = 0;

    void setCategories(std::vector<Category>) override {}
    void setDelegate(Delegate*) override {}
    void authorizationStatus(std::function<void(Authorization)> reply) override {
        ++asked;
        pending.push_back(std::move(reply));
    }
    // Grants at once, unlike the status query, which waits for answer().
    void requestAuthorization(std::function<void(bool)> reply) override { reply(true); }
    void add(Request) override {}
    void answer() {
        // Moving the replies out first means a reply that queries again adds to a fresh pending
        // list for the next answer() instead of growing the list being walked.
        auto replies = std::move(pending);
        pending.clear();
        for (auto& r : replies) r(status);
    }
};

// A content model on a GNOME desktop where every settings program exists.
struct SettingsFixture {
    RecordingLauncher launcher;
    // Declared after launcher, so it is destroyed first, while the launcher it points at still
    // exists.
    std::unique_ptr<ModelFixture> model;

    SettingsFixture() {
        ensureApp();
        launcher.installed = {"/usr/bin/gnome-control-center", "/usr/bin/xdg-open"};
        ModelFixture::Options o;
        o.machine.launcher = &launcher;
        o.machine.desktops = {"GNOME"};
        model = std::make_unique<ModelFixture>(o);
    }
    ContentViewModel& viewModel() { return *model->model; }
    AppSettings& settings() { return model->settings; }
};

// Lets queued work (deferred calls, deleteLater) run.
inline void spin(int ms = 5) {
    QElapsedTimer t;
    t.start();
    do {
        // Deferred deletions are sent explicitly so widgets released with deleteLater are gone
        // before the test looks at them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Each pass runs for up to 5 ms, and the loop runs at least once even when ms is 0.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
}

} // namespace vantorel::testing

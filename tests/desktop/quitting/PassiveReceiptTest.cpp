// An application the user quits on their own, seen by the real workspace on
// a real process in a real cgroup standing for its scope: its receipt is
// stored under the name its page shows, so the savings find it and the
// application's page shows it.

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/alerts/PassiveReceiptService.h"
#include "core/pipeline/LiveSampleService.h"
#include "core/platform/linux/LinuxProcessProbe.h"
#include "core/platform/linux/LinuxWorkspace.h"
#include "core/support/SerialQueue.h"
#include "core/viewmodel/ModelFixture.h"
#include "core/viewmodel/StatsNavigation.h"
#include "desktop/design/DSReceiptBlock.h"
#include "desktop/shell/StatsWindowHost.h"
#include "desktop/shell/VantorelApp.h"
#include "desktop/stats/StatsWindow.h"
#include "support/QtTestApp.h"
#include "support/RealProcess.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

// The session's applications as the test says, read from the workspace's
// own thread too.
class Applications final : public ApplicationScopes {
public:
    void set(std::vector<RunningApplication> apps) {
        std::lock_guard lock(mutex_);
        apps_ = std::move(apps);
    }
    std::vector<RunningApplication> runningApplications() override {
        std::lock_guard lock(mutex_);
        return apps_;
    }
    std::optional<std::int32_t> responsiblePID(std::int32_t) override { return std::nullopt; }

private:
    std::mutex mutex_;
    std::vector<RunningApplication> apps_;
};

// A completed window whose chip draw is `watts`.
EnergyWindow managedWindow(Instant at, double watts, Instant session) {
    EnergyWindow w;
    w.id = at.identifier();
    w.timestamp = at;
    w.durationSeconds = 90;
    w.isCompleted = true;
    w.managedMeasured = true;
    w.cpuManagedEnergyWh = watts * 90 / 3600;
    w.sessionStartedAt = session;
    return w;
}

TEST(PassiveReceipt, AnExitTheWorkspaceSeesIsFoundUnderThePagesName) {
    ensureApp();
    TestScope scope;
    if (!scope.ok()) GTEST_SKIP() << "real application scopes cannot be made here: " << scope.why;
    char tmpl[] = "/tmp/vantorel-receipt-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(tmpl);
    std::filesystem::create_directories(dir / "applications");
    const auto entry = dir / "applications" / "org.example.Notes.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Notes Deluxe\nExec=/bin/sleep 600\n";
    const pid_t notes = scope.start({"/bin/sleep", "600"});
    ASSERT_TRUE(waitFor([&] { return scope.members().count(notes) > 0; }));

    SerialQueue side{"passive-receipt-test"};
    ModelFixture f(ModelFixture::Options{.machine = {.queue = &side}});
    Applications applications;
    applications.set({{notes, "org.example.Notes", entry.string()}});
    LinuxProcessProbe probe;
    LinuxWorkspace workspace("/proc", scope.root(), {::getuid()}, applications, VantorelApp::applicationNames());
    PassiveReceiptService receipts(*f.db, f.live, workspace, applications, probe, f.scheduler, f.main, std::nullopt);
    receipts.start();

    // The chip drew 12 W before the exit and 5 W after it.
    const Instant exitAt = f.clock.now();
    const Instant session = exitAt.addingSeconds(-3600);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(f.db->persistCompleted(managedWindow(exitAt.addingSeconds(-90.0 * i), 12, session)));
        ASSERT_TRUE(f.db->persistCompleted(managedWindow(exitAt.addingSeconds(90.0 * i), 5, session)));
    }
    LiveBattery battery;
    battery.powerSource = PowerSource::battery;
    battery.snapshot.isOnBattery = true;
    battery.snapshot.dischargeRate = 12;
    battery.snapshot.remainingWh = 40;
    f.live.update(battery);

    // The user quits it on their own.
    ::kill(notes, SIGTERM);
    ASSERT_TRUE(endsWithin(notes));
    ASSERT_TRUE(waitFor([&] {
        f.main.drain();
        return receipts.isWatching();
    })) << "the workspace told of the exit";
    applications.set({});
    battery.snapshot.dischargeRate = 7;
    f.live.update(battery);
    for (int s = 0; s < 360; ++s) {
        f.scheduler.advance(std::chrono::seconds(1));
        f.main.drain();
    }
    receipts.backfillManagedDrops(f.clock.now());

    const auto found = f.savings.lastMeasurement("Notes Deluxe");
    ASSERT_TRUE(found) << "stored under the name the page asks by";
    EXPECT_EQ(found->trigger, "natural");
    EXPECT_EQ(found->bundleID, std::optional<std::string>("org.example.Notes"));

    // The application's page, over the same model, shows it.
    ConsumptionViewModel list;
    ConsumptionViewModel::Group notesGroup;
    notesGroup.id = "a:" + entry.string();
    notesGroup.name = "Notes Deluxe";
    notesGroup.consumedFraction = 0.4;
    list.kind = ConsumptionViewModel::Kind::makeGrouped({notesGroup});
    f.model->consumption().set(list);
    LiveSampleService liveSample;
    std::unique_ptr<StatsWindow> window(StatsWindowHost::makeWindow({*f.model, liveSample, f.main, f.clock}));
    f.model->navigation().setSelectedAppID(notesGroup.id);
    ASSERT_TRUE(waitFor([&] {
        side.sync([] {});
        f.settle();
        QApplication::processEvents();
        return window->page()->findChild<DSReceiptBlock*>() != nullptr;
    })) << "the page shows the receipt";
    window.reset();
    f.settle();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vantorel

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <string>

#include "core/support/Log.h"
#include "core/support/Paths.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"
#include "desktop/platform/SingleInstance.h"
#include "desktop/shell/AccessibleApplication.h"
#include "desktop/shell/AppScenes.h"
#include "desktop/shell/TrayScene.h"
#include "desktop/shell/UnixSignalWatcher.h"
#include "desktop/shell/VantorelApp.h"

using namespace vantorel;

#if defined(__SANITIZE_ADDRESS__)
#define VANTOREL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOREL_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef VANTOREL_ADDRESS_SANITIZER
// Qt's Wayland platform leaves some of the compositor connection's protocol
// objects to the end of the process; not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libwayland-client\n"; }
#endif

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    AccessibleApplication::install();
    // The tray item stays when the popover closes; windows come and go.
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setApplicationName("Vantorel");
    QCoreApplication::setApplicationVersion(VANTOREL_VERSION);

    bool demo = false;
    for (const QString& arg : QCoreApplication::arguments().mid(1)) {
        if (arg == "--demo") {
            demo = true;
        } else {
            std::fprintf(stderr, "vantorel: unknown argument %s (the only option is --demo)\n", qPrintable(arg));
            return 2;
        }
    }

    auto log = logger("VantorelApp");
    // One program per session: a launch while one runs brings that one forward.
    SingleInstance instance;
    if (instance.claim() == SingleInstance::Claim::runningElsewhere) {
        QString failure;
        if (instance.activateRunning({}, &failure)) {
            std::fprintf(stdout, "vantorel: already running; brought it forward\n");
            return 0;
        }
        std::fprintf(stderr, "vantorel: already running, but it did not answer: %s\n", qPrintable(failure));
        return 1;
    }
    // Without a session bus (or across sessions) the lock file is the guard.
    std::string why;
    auto lock = InstanceLock::acquire(Paths::runtimeDir() / "vantorel.lock", &why);
    if (!lock) {
        std::fprintf(stderr, "vantorel: %s\n", why.c_str());
        return 1;
    }
    VantorelApp::raiseOpenFileLimit();

    // Timers of the loop and of the preferences' grouped writes.
    ThreadScheduler scheduler;
    FilePreferences preferences(Paths::preferencesFile(), scheduler);
    demo = demo || preferences.getBool("vantorel.demoMode").value_or(false);
    log->info("started{}", demo ? " in demonstration mode" : "");

    UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &UnixSignalWatcher::terminationRequested, &app, [&](int sig) {
        log->info("signal {} received; quitting", sig);
        app.quit();
    });

    VantorelApp::Environment environment;
    environment.demo = demo;
    VantorelApp vantorel(&app, preferences, scheduler, environment);
    AppScenes::Hooks hooks;
    if (const std::string build = VANTOREL_BUILD_ID; !build.empty()) hooks.buildVersion = build;
    AppScenes scenes(vantorel, std::move(hooks));
    instance.setActivationHandler([&scenes](const QVariantMap&) { scenes.tray().showPopoverOrWindow(); });

    const int rc = app.exec();
    log->info("stopped");
    return rc;
}

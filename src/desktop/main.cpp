#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <string>

#include "core/support/Log.h"
#include "core/support/Paths.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"
#include "desktop/shell/AccessibleApplication.h"
#include "desktop/shell/AppScenes.h"
#include "desktop/shell/UnixSignalWatcher.h"
#include "desktop/shell/VantorelApp.h"

using namespace vantorel;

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

    const int rc = app.exec();
    log->info("stopped");
    return rc;
}

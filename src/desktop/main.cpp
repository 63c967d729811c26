#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "core/support/Log.h"
#include "core/support/Paths.h"
#include "core/support/Preferences.h"
#include "desktop/shell/UnixSignalWatcher.h"

using namespace vantorel;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Vantorel");
    QCoreApplication::setApplicationVersion("0.1.0");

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
    auto lock = InstanceLock::acquire(Paths::runtimeDir() / "vantorel.lock");
    if (!lock) {
        std::fprintf(stderr, "vantorel: already running for this user\n");
        return 1;
    }

    FilePreferences preferences(Paths::preferencesFile());
    demo = demo || preferences.getBool("vantorel.demoMode").value_or(false);
    log->info("started{}", demo ? " in demonstration mode" : "");

    UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &UnixSignalWatcher::terminationRequested, &app, [&](int sig) {
        log->info("signal {} received; quitting", sig);
        app.quit();
    });
    const int rc = app.exec();
    log->info("stopped");
    return rc;
}

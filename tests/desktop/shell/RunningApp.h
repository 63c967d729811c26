#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "ShellTestApp.h"
#include "core/support/Preferences.h"
#include "core/support/Scheduler.h"
#include "desktop/shell/VantorelApp.h"

namespace shelltest {

// A scratch folder, removed with all it holds.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char tmpl[] = "/tmp/vantorel-app-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The program's environment over a recorded laptop, with its store in `dir`
// and no buses.
inline vantorel::VantorelApp::Environment laptop(const TempDir& dir, const char* tree = "charge-unit") {
    vantorel::VantorelApp::Environment env;
    env.sysRoot = std::filesystem::path(VANTOREL_FIXTURES) / "power_supply" / tree;
    env.storeFile = dir.path / "vantorel.sqlite";
    env.buses = false;
    return env;
}

// The running program's services over the recorded laptop.
struct RunningApp {
    TempDir dir;
    vantorel::MemoryPreferences prefs;
    vantorel::ThreadScheduler scheduler;
    std::unique_ptr<vantorel::VantorelApp> app;

    using Adjust = std::function<void(vantorel::VantorelApp::Environment&, vantorel::MemoryPreferences&)>;

    // `adjust` changes the environment and the preferences before the program starts.
    explicit RunningApp(const Adjust& adjust = {}) {
        ensureApp();
        auto env = laptop(dir);
        if (adjust) adjust(env, prefs);
        app = std::make_unique<vantorel::VantorelApp>(QCoreApplication::instance(), prefs, scheduler, std::move(env));
    }
};

} // namespace shelltest

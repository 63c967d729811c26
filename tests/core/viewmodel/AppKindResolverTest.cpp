/*
 * Tests that AppKindResolver calls an application foreground only when a running instance has a
 * visible desktop entry of type Application, and background otherwise. Entries writes desktop
 * files into a fresh temporary directory. Scopes reports the running applications and counts how
 * often it is read, so the tests can check that a foreground answer is kept while a not-running
 * one is looked up again.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "core/viewmodel/AppKindResolver.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// Creates a unique directory through mkdtemp and removes it with everything in it on destruction;
// write truncates any existing file and returns its full path.
class Entries {
public:
    Entries() {
        char tmpl[] = "/tmp/vantorel-kinds-XXXXXX";
        root_ = mkdtemp(tmpl);
    }
    ~Entries() { fs::remove_all(root_); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(root_ / name, std::ios::binary | std::ios::trunc) << text;
        return (root_ / name).string();
    }

private:
    fs::path root_;
};

// The reads counter shows whether the resolver asked for the running list again or answered from
// what it kept.
struct Scopes final : ApplicationScopes {
    std::vector<RunningApplication> running;
    int reads = 0;
    std::vector<RunningApplication> runningApplications() override {
        ++reads;
        return running;
    }
    // No process is ever mapped to a responsible one here.
    std::optional<std::int32_t> responsiblePID(std::int32_t) override { return std::nullopt; }
};

} // namespace

TEST(AppKindResolver, OnlyVisibleApplicationEntriesAreRegularApplications) {
    Entries dir;
    Scopes scopes;
    const auto app = [&](std::string id, std::optional<std::string> path) {
        // Process ids count up from 10 in the order the apps are added, so each instance gets its
        // own id.
        const auto pid = static_cast<std::int32_t>(scopes.running.size() + 10);
        scopes.running.push_back({pid, std::move(id), std::move(path)});
    };
    app("org.example.Editor", dir.write("editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\n"));
    app("org.example.Tray", dir.write("tray.desktop", "[Desktop Entry]\nType=Application\nNoDisplay=true\n"));
    app("org.example.Gone", dir.write("gone.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n"));
    app("org.example.Link", dir.write("link.desktop", "[Desktop Entry]\nType=Link\nURL=x\n"));
    app("org.example.Daemon", std::nullopt);
    // Type=Application outside the [Desktop Entry] group does not count.
    app("org.example.Other", dir.write("other.desktop", "[Other Group]\nType=Application\n"));
    // Two instances: one visible is enough.
    app("org.example.Both", dir.write("both-tray.desktop", "[Desktop Entry]\nType=Application\nNoDisplay=true\n"));
    app("org.example.Both", dir.write("both.desktop", "[Desktop Entry]\nType=Application\n"));

    AppKindResolver resolver(scopes);
    struct Case {
        std::vector<std::string> ids;
        AppKind kind;
    };
    // Only Editor and one instance of Both have a visible Application entry. An id that is not
    // running, an empty list and an empty string all resolve to background. In a list, one
    // foreground id is enough, whatever its position.
    const Case cases[] = {
        {{"org.example.Editor"}, AppKind::foreground},
        {{"org.example.Tray"}, AppKind::background},
        {{"org.example.Gone"}, AppKind::background},
        {{"org.example.Link"}, AppKind::background},
        {{"org.example.Daemon"}, AppKind::background},
        {{"org.example.Other"}, AppKind::background},
        {{"org.example.Both"}, AppKind::foreground},
        {{"org.example.NotRunning"}, AppKind::background},
        {{}, AppKind::background},
        {{"", "org.example.Tray", "org.example.Editor"}, AppKind::foreground},
    };
    for (const auto& c : cases) EXPECT_EQ(resolver.kind(c.ids), c.kind) << (c.ids.empty() ? "" : c.ids.back());
}

TEST(AppKindResolver, RunningAnswersAreKeptAndStoppedOnesAskedAgain) {
    Entries dir;
    Scopes scopes;
    scopes.running = {{10, "org.example.Editor", dir.write("e.desktop", "[Desktop Entry]\nType=Application\n")}};
    AppKindResolver resolver(scopes);
    EXPECT_EQ(resolver.kind({"org.example.Editor"}), AppKind::foreground);
    scopes.running.clear();
    EXPECT_EQ(resolver.kind({"org.example.Editor"}), AppKind::foreground) << "kept for the process";
    // The second query was answered from the kept result, without a second read of the running
    // list.
    EXPECT_EQ(scopes.reads, 1);

    // A not-running answer is not kept, so once Late is running the next query reads the list
    // again and finds its entry.
    EXPECT_EQ(resolver.kind({"org.example.Late"}), AppKind::background);
    scopes.running = {{11, "org.example.Late", dir.write("l.desktop", "[Desktop Entry]\nType=Application\n")}};
    EXPECT_EQ(resolver.kind({"org.example.Late"}), AppKind::foreground) << "not running was not kept";
}

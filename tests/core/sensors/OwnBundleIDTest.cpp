/*
 * Checks that OwnBundleID::read maps a process id to the identifier of the application it belongs
 * to. It uses the fixture's application list together with its process-to-responsible-process
 * table, and each case names what it covers.
 */
#include <gtest/gtest.h>

#include "core/platform/fixture/FixtureApplicationScopes.h"
#include "core/sensors/OwnBundleID.h"

namespace vantorel {
namespace {

TEST(OwnBundleID, TheApplicationOurProcessBelongsTo) {
    FixtureApplicationScopes scopes;
    scopes.applications = {{100, "org.example.Editor", "/usr/share/applications/org.example.Editor.desktop"},
                           {200, "org.example.Vantorel", "/usr/share/applications/org.example.Vantorel.desktop"},
                           {300, std::nullopt, std::nullopt},
                           {400, "", std::nullopt}};
    // Each pair maps a process to its responsible one: 250 is a helper of 200, 500 points to 999,
    // which has no application entry, and 123 is not in the table at all.
    scopes.responsible = {{200, 200}, {250, 200}, {300, 300}, {400, 400}, {500, 999}};
    struct Case {
        const char* what;
        std::int32_t ownPID;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"we are the main process", 200, "org.example.Vantorel"},
        {"a helper of the application", 250, "org.example.Vantorel"},
        {"started outside any application", 123, std::nullopt},
        {"an application without an identifier", 300, std::nullopt},
        {"an empty identifier", 400, std::nullopt},
        {"a main process that is gone", 500, std::nullopt},
    };
    // A missing or empty identifier, a pid absent from the table, and a responsible pid with no
    // application each give nullopt.
    for (const auto& c : cases) EXPECT_EQ(OwnBundleID::read(scopes, c.ownPID), c.id) << c.what;
}

} // namespace
} // namespace vantorel

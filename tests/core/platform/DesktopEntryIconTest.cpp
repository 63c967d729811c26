/*
 * Tests how DesktopEntryIcon reads the Icon value of a desktop entry. parse trims blanks and drops
 * a .png or .svg suffix from theme names. It keeps absolute paths as files and rejects relative
 * paths and empty values. ofEntry takes the Icon key only from the [Desktop Entry] group.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/platform/linux/DesktopEntryIcon.h"

using namespace vantorel;

TEST(DesktopEntryIcon, ThemeNamesAndAbsolutePathsOnly) {
    using K = DesktopEntryIcon::Kind;
    struct Row {
        const char* value;
        std::optional<DesktopEntryIcon> expected;
    };
    // ".png" stays whole because stripping the suffix would leave an empty name. "icons/app.png"
    // has a slash but is not absolute, so it is neither a theme name nor a file.
    const Row rows[] = {
        {"org.gnome.Nautilus", DesktopEntryIcon{K::themeName, "org.gnome.Nautilus"}},
        {" firefox ", DesktopEntryIcon{K::themeName, "firefox"}},
        {"firefox.png", DesktopEntryIcon{K::themeName, "firefox"}},
        {"icon.svg", DesktopEntryIcon{K::themeName, "icon"}},
        {".png", DesktopEntryIcon{K::themeName, ".png"}},
        {"/opt/app/icon.png", DesktopEntryIcon{K::file, "/opt/app/icon.png"}},
        {"icons/app.png", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& r : rows) EXPECT_EQ(DesktopEntryIcon::parse(r.value), r.expected) << r.value;
}

TEST(DesktopEntryIcon, ReadFromTheMainGroupOfTheEntry) {
    using K = DesktopEntryIcon::Kind;
    EXPECT_EQ(DesktopEntryIcon::ofEntry("[Desktop Entry]\nName=Mail\nIcon=mail-client\n"),
              (DesktopEntryIcon{K::themeName, "mail-client"}));
    // An action group's icon is not the application's.
    EXPECT_EQ(DesktopEntryIcon::ofEntry("[Desktop Entry]\nName=Mail\n[Desktop Action new]\nIcon=other\n"),
              std::nullopt);
    // Text with no [Desktop Entry] group has no icon, and an Icon key with an empty value counts
    // as none as well.
    EXPECT_EQ(DesktopEntryIcon::ofEntry("not an entry at all"), std::nullopt);
    EXPECT_EQ(DesktopEntryIcon::ofEntry("[Desktop Entry]\nIcon=\n"), std::nullopt);
}

/*
 * Tests AppIconCache, which answers icon() only from memory and, on a miss, queues one read per
 * path on a background executor. The read's answer is then delivered on a main executor, where it
 * is stored and iconAdded is emitted. Both executors are ManualExecutors, so the test decides when
 * reads and answers run. The fixture's theme lookup knows only "mail-client". The last tests draw
 * through DSAppIconView::paint, which takes the icon from a cache or falls back to a generic
 * drawing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <memory>

#include "core/support/Executor.h"
#include "desktop/design/DSAppIconView.h"
#include "desktop/platform/AppIconCache.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

using vantorel::testing::ensureApp;

// Desktop entries of every kind in a temporary directory, and a theme that
// knows one name.
class AppIcons : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        ASSERT_TRUE(dir_.isValid());
        // The 32 by 16 red image lets the tests check that an icon keeps its 2:1 shape when it is
        // drawn.
        QImage wide(32, 16, QImage::Format_ARGB32);
        wide.fill(Qt::red);
        ASSERT_TRUE(wide.save(path("wide.png")));
        // The entries are, in order: an absolute icon path, a theme name, an unknown theme name,
        // no Icon key, and a path to a file that does not exist.
        write("file.desktop", "[Desktop Entry]\nName=Viewer\nIcon=" + path("wide.png") + "\n");
        write("theme.desktop", "[Desktop Entry]\nName=Mail\nIcon=mail-client\n");
        write("unknown.desktop", "[Desktop Entry]\nName=Odd\nIcon=no-such-icon\n");
        write("plain.desktop", "[Desktop Entry]\nName=Tool\n");
        write("broken.desktop", "[Desktop Entry]\nName=Broken\nIcon=" + path("missing.png") + "\n");
        // Every name other than "mail-client" gives an empty QIcon, so this cache also has no
        // generic icon.
        cache_ = std::make_unique<AppIconCache>(background_, main_, [](const QString& name) {
            if (name != "mail-client") return QIcon();
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::blue);
            return QIcon(pixmap);
        });
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    std::string entry(const QString& name) const { return path(name).toStdString(); }
    void write(const QString& name, const QString& text) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // Runs the background reads, then their answers.
    void settle() {
        // The order matters: a background read queues its answer on main. Draining main first
        // would leave that answer waiting until the next settle.
        background_.drain();
        main_.drain();
    }

    QTemporaryDir dir_;
    ManualExecutor background_;
    ManualExecutor main_;
    std::unique_ptr<AppIconCache> cache_;
};

} // namespace

TEST_F(AppIcons, AnswersFromMemoryAndReadsInTheBackground) {
    int added = 0;
    QObject::connect(cache_.get(), &AppIconCache::iconAdded, [&](const QString&) { ++added; });
    // A miss returns nullopt at once and queues a read; asking again before it runs queues nothing
    // more.
    EXPECT_EQ(cache_->icon(entry("file.desktop")), std::nullopt) << "nothing is read while asked";
    EXPECT_EQ(cache_->icon(entry("file.desktop")), std::nullopt);
    EXPECT_EQ(background_.pending(), 1u) << "one read per path, however often it is asked";
    settle();
    EXPECT_EQ(added, 1);
    const auto icon = cache_->icon(entry("file.desktop"));
    ASSERT_TRUE(icon.has_value());
    // A 32 by 32 pixmap is asked for, but 32 by 16 must come back, so the icon was not stretched
    // to a square.
    const QImage drawn = icon->pixmap(QSize(32, 32), 1.0).toImage();
    EXPECT_EQ(drawn.size(), QSize(32, 16)) << "the image keeps its shape";
    EXPECT_EQ(background_.pending(), 0u);
}

TEST_F(AppIcons, EachKindOfEntryGivesItsIconOrNone) {
    struct Row {
        const char* file;
        bool hasIcon;
        bool stored;
    };
    // hasIcon is the answer after a settle; stored is whether the cache holds the path at all,
    // even with no icon. A missing file is not stored, while a path that is not a desktop entry
    // is.
    const Row rows[] = {
        {"theme.desktop", true, true},
        {"unknown.desktop", false, true},
        {"plain.desktop", false, true},
        {"broken.desktop", false, true},
        {"nowhere.desktop", false, false},
        {"wide.png", false, true},
    };
    for (const auto& r : rows) cache_->icon(entry(r.file));
    settle();
    for (const auto& r : rows) {
        EXPECT_EQ(cache_->icon(entry(r.file)).has_value(), r.hasIcon) << r.file;
        EXPECT_EQ(cache_->contains(path(r.file)), r.stored) << r.file;
    }
    // Both no path and an empty path answer nullopt.
    EXPECT_EQ(cache_->icon(std::nullopt), std::nullopt);
    EXPECT_EQ(cache_->icon(std::string()), std::nullopt);
    // An entry without an icon is remembered and not read again; a path
    // without a file is read again, so a later install is seen.
    settle();
    // The checking loop asked for nowhere.desktop again because it is not stored, and the settle
    // above ran that read. So from here plain.desktop, which is remembered, queues nothing, and
    // nowhere.desktop queues exactly one read.
    cache_->icon(entry("plain.desktop"));
    EXPECT_EQ(background_.pending(), 0u);
    cache_->icon(entry("nowhere.desktop"));
    EXPECT_EQ(background_.pending(), 1u);
    // The file appears after the read is queued but before it runs, so that read finds it.
    write("nowhere.desktop", "[Desktop Entry]\nIcon=mail-client\n");
    settle();
    EXPECT_TRUE(cache_->icon(entry("nowhere.desktop")).has_value());
}

TEST_F(AppIcons, SpecialFilesAreNeverOpened) {
    const QString fifo = path("pipe.desktop");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    write("points-at-pipe.desktop", "[Desktop Entry]\nIcon=" + path("pipe.desktop") + "\n");
    // The pipe is asked for both directly and through an entry whose Icon points at it.
    cache_->icon(fifo.toStdString());
    cache_->icon(entry("points-at-pipe.desktop"));
    settle(); // would block forever on opening the pipe
    EXPECT_EQ(cache_->icon(fifo.toStdString()), std::nullopt);
    EXPECT_EQ(cache_->icon(entry("points-at-pipe.desktop")), std::nullopt);
}

TEST_F(AppIcons, KeepsAtMostCapacityAndDropsTheLeastRecentlyUsed) {
    // There are two more entries than fit, so exactly two must be evicted.
    const int total = AppIconCache::capacity + 2;
    for (int i = 0; i < total; ++i) write(QString("app%1.desktop").arg(i), "[Desktop Entry]\nIcon=mail-client\n");
    for (int i = 0; i < AppIconCache::capacity; ++i) cache_->icon(entry(QString("app%1.desktop").arg(i)));
    settle();
    EXPECT_EQ(cache_->size(), AppIconCache::capacity);
    // Before this line app0 is the oldest. After it app1 is the oldest, so adding apps at indices
    // capacity and capacity + 1 evicts app1 and app2 while app0 stays.
    cache_->icon(entry("app0.desktop")); // used again: now the newest
    for (int i = AppIconCache::capacity; i < total; ++i) cache_->icon(entry(QString("app%1.desktop").arg(i)));
    settle();
    EXPECT_EQ(cache_->size(), AppIconCache::capacity);
    EXPECT_TRUE(cache_->contains(path("app0.desktop")));
    EXPECT_FALSE(cache_->contains(path("app1.desktop")));
    EXPECT_TRUE(cache_->contains(path(QString("app%1.desktop").arg(total - 1))));
}

TEST_F(AppIcons, AnAnswerAfterTheCacheIsGoneIsDropped) {
    cache_->icon(entry("theme.desktop"));
    // The read has run and its answer waits on main when the cache is destroyed.
    background_.drain();
    cache_.reset();
    // The answer still runs, as the drain count of 1 shows, but nothing remains for it to deliver
    // to.
    EXPECT_EQ(main_.drain(), 1u);
}

TEST_F(AppIcons, ViewDrawsTheIconFittedOrTheFallbackSmaller) {
    cache_->icon(entry("file.desktop"));
    settle();
    // Paints one 24 px icon at the origin of a transparent 24 by 24 image.
    const auto render = [&](const DSAppIcon& icon) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        DSAppIconView::paint(painter, QPointF(0, 0), icon, *cache_, QApplication::palette());
        return image;
    };
    // The 32 by 16 image fitted into 24 px becomes 24 by 12 and is centred at rows 6 to 17. Row 3
    // above it and row 20 below it therefore stay transparent.
    const QImage wide = render({DSAppIcon::bundle(entry("file.desktop")), 24});
    EXPECT_EQ(wide.pixelColor(12, 12), QColor(Qt::red));
    EXPECT_EQ(wide.pixelColor(12, 3).alpha(), 0) << "the 2:1 image is centred with room above";
    EXPECT_EQ(wide.pixelColor(12, 20).alpha(), 0);

    // Where the theme has no generic application icon, no path and no such
    // file draw the same drawing of ours, inside 0.88 of the frame.
    const QImage none = render({DSAppIcon::bundle(std::nullopt), 24});
    // A path whose file never existed gets the same fallback as no path at all.
    const QImage missing = render({DSAppIcon::bundle(entry("nowhere.desktop")), 24});
    EXPECT_EQ(none, missing);
    int inked = 0;
    // 0.88 of 24 is 21.12 px, which leaves about 1.4 px on each side, so any inked pixel must lie
    // within 1 to 22.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            if (none.pixelColor(x, y).alpha() == 0) continue;
            ++inked;
            EXPECT_TRUE(x >= 1 && x <= 22 && y >= 1 && y <= 22) << x << "," << y;
        }
    // At least some ink is required, so that the bounds check cannot pass on an empty image.
    EXPECT_GT(inked, 20);
}

TEST_F(AppIcons, AnApplicationWithoutAnIconShowsTheThemesGenericOne) {
    ManualExecutor background;
    ManualExecutor main;
    // This separate cache's theme answers genericIconName with green. The fixture's cache gets an
    // empty icon for that name, which is why genericIcon() is empty there.
    AppIconCache themed(background, main, [](const QString& name) {
        if (name != AppIconCache::genericIconName) return QIcon();
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::green);
        return QIcon(pixmap);
    });
    EXPECT_TRUE(themed.genericIcon().has_value());
    EXPECT_FALSE(cache_->genericIcon().has_value());
    const auto render = [](const std::optional<std::string>& path, AppIconCache& cache) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        DSAppIconView::paint(painter, QPointF(0, 0), {DSAppIcon::bundle(path), 24}, cache, QApplication::palette());
        return image;
    };
    // Drawn like an application's own icon: the whole frame, in its own colours.
    for (const auto& path : {std::optional<std::string>(), std::optional<std::string>(entry("plain.desktop"))}) {
        // Both no path and an entry without an Icon key paint green from corner to corner, so the
        // generic icon fills the whole frame rather than the 0.88 inset.
        const QImage drawn = render(path, themed);
        EXPECT_EQ(drawn.pixelColor(0, 0), QColor(Qt::green));
        EXPECT_EQ(drawn.pixelColor(23, 23), QColor(Qt::green));
    }
    // The application's own icon still wins.
    themed.icon(entry("file.desktop"));
    // The two drains deliver file.desktop's own red icon, which replaces the generic one for that
    // path.
    background.drain();
    main.drain();
    EXPECT_EQ(render(entry("file.desktop"), themed).pixelColor(12, 12), QColor(Qt::red));
}

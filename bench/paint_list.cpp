/*
 * Paints the popover's 30-row application list offscreen at device pixel ratios 1 and 2. Icons are
 * read through desktop entries written to a temporary directory. The icon cache is installed as
 * the shared one for the run and unset at the end, before the local cache is destroyed.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>

#include "core/support/Executor.h"
#include "desktop/design/DSAppListView.h"
#include "desktop/design/DSAppRowView.h"
#include "desktop/platform/AppIconCache.h"

using namespace vantorel;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_paint_list";
    static char* argv[] = {name, nullptr};
    // The offscreen platform is chosen before the application exists, so no display is needed.
    // argc and argv are static because QApplication keeps referring to them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

// The popover's list at its longest: 30 applications, each with its icon
// from a desktop entry, watts and minutes, every other one leading somewhere,
// a few closed and dimmed, a few without an icon.
void BM_PaintAppList30(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(0x3b, 0x82, 0xf6));
    icon.save(dir.filePath("icon.png"));
    InlineExecutor now;
    // Both executor arguments get the same InlineExecutor.
    AppIconCache cache(now, now);
    AppIconCache::setShared(&cache);
    std::vector<std::string> entries;
    for (int i = 0; i < 30; ++i) {
        const QString path = dir.filePath(QString("app%1.desktop").arg(i));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(("[Desktop Entry]\nIcon=" + dir.filePath("icon.png") + "\n").toUtf8());
        // Rows 6, 13, 20 and 27 point at an entry that does not exist; the others name the shared
        // PNG as their icon.
        entries.push_back(i % 7 == 6 ? std::string("/nonexistent.desktop") : path.toStdString());
    }
    DSAppListView view(30, [&](int i) {
        DSAppRow row{.icon = DSAppIcon::bundle(entries[static_cast<std::size_t>(i)]),
                     .title = "Application number " + std::to_string(i) + " with a name of some length",
                     .value = std::to_string(30 - i) + ".5",
                     .secondaryValue = std::to_string(60 - i),
                     .unit = "W",
                     .secondaryUnit = "min",
                     .isDimmed = i % 9 == 8};
        // Even rows get an action; rows 8, 17 and 26 are dimmed.
        std::function<void()> action;
        if (i % 2 == 0) action = [] {};
        return new DSAppRowView(row, action);
    });
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(320, view.sizeHint().height());
    view.show();
    // Pending events are handled once before timing, so the loop measures painting alone.
    QApplication::processEvents();
    // Argument: the device pixel ratio, 1 or 2.
    const auto ratio = static_cast<int>(state.range(0));
    QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    // The buffer is the logical size times the ratio and declares that ratio, so widgets paint in
    // logical coordinates.
    image.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    AppIconCache::setShared(nullptr);
}
BENCHMARK(BM_PaintAppList30)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

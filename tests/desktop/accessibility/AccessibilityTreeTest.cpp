// The running program read the way a screen reader reads it: the real
// program on a private X server and session bus, where at-spi2-core's bus
// and registry start on demand, with Qt publishing its widgets on AT-SPI.
// The test plays the panel (it clicks the tray item to open the popover);
// a script reads the tree with pyatspi and goes on from there.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>

#include "core/domain/EnergyWindow.h"
#include "core/domain/SessionSummary.h"
#include "core/store/AppDatabase.h"
#include "core/store/RecordTable.h"
#include "core/store/WriteContext.h"
#include "core/support/Clock.h"
#include "core/support/Preferences.h"
#include "desktop/platform/DbusTestSupport.h"
#include "support/PrivateDisplay.h"
#include "desktop/trayhost/FakeWatcher.h"
#include "support/XStringChecks.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

// What the test needs beyond the build: empty when all of it is there.
QString missingTools() {
    for (const char* tool : {"/usr/libexec/at-spi-bus-launcher", "/usr/libexec/at-spi2-registryd"})
        if (!QFile::exists(QString::fromLatin1(tool))) return QStringLiteral("at-spi2-core is not installed");
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("python3-pyatspi is not installed");
    return {};
}

// An hour and a half on battery that ended a few minutes ago, which the
// session tab draws its chart of, and a week of sessions for the history.
void fillStore(const std::filesystem::path& file) {
    MemoryPreferences prefs;
    auto db = AppDatabase::makeShared(file, prefs, SystemClock::shared(), {});
    const Instant now = SystemClock::shared().now();
    constexpr int count = 60;
    const Instant start = now.addingSeconds(-90.0 * (count + 2));
    db->queue().write([&](WriteContext& ctx) {
        for (int i = 0; i < count; ++i) {
            EnergyWindow w;
            w.timestamp = start.addingSeconds(90.0 * i);
            w.id = w.timestamp.identifier();
            w.durationSeconds = 90;
            w.avgWatts = 8 + (i % 7) * 0.5;
            w.totalEnergyWh = w.avgWatts * 90 / 3600;
            w.baselineWattsMean = 4.5;
            w.isMeasurementValid = w.isCompleted = w.managedMeasured = true;
            w.firstChargePercent = 90 - i * 0.2;
            w.lastChargePercent = w.firstChargePercent - 0.2;
            w.sessionStartedAt = start;
            for (int a = 0; a < 3; ++a) {
                ProcessEnergy p;
                p.pid = 3'000 + a;
                p.ppid = 1;
                p.path = "/opt/application" + std::to_string(a) + "/bin/main";
                p.bundleID = "org.example.Application" + std::to_string(a);
                p.energyWh = (a + 1) * 0.004;
                w.processEnergyList.push_back(p);
            }
            RecordTable::save(ctx.db, w);
        }
        for (int day = 7; day > 0; --day) {
            SessionSummary s;
            s.startedAt = now.addingSeconds(-86'400.0 * day);
            s.endedAt = s.startedAt.addingSeconds(3 * 3600.0);
            s.id = s.startedAt.identifier();
            s.energyWh = 27;
            s.measuredSeconds = 10'000;
            s.startChargePercent = 90;
            s.endChargePercent = 60;
            s.topApps = {SessionApp{"Application 1", std::nullopt, 0.4}};
            s.topAppName = "Application 1";
            s.baselineShare = 0.3;
            RecordTable::save(ctx.db, s);
        }
        ctx.markChanged("energyWindow");
        ctx.markChanged("sessionSummary");
    });
}

class AccessibilityTree : public PrivateBusTest {};

} // namespace

TEST_F(AccessibilityTree, AScreenReaderFindsRolesNamesFocusOptionsAndChartSummaries) {
    if (const QString missing = missingTools(); !missing.isEmpty())
        GTEST_SKIP() << "skipped: " << missing.toStdString() << " (scripts/install-deps.sh installs it)";
    PrivateDisplay display;
    if (display.display().isEmpty()) GTEST_SKIP() << "skipped: Xvfb is not available";
    auto panel = connect("panel");
    FakeWatcher watcher(panel);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir dir(home.path());
    for (const char* sub : {"run", "config", "data/Vantorel"}) ASSERT_TRUE(dir.mkpath(QString::fromLatin1(sub)));
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("run"))).constData(), 0700);
    fillStore(dir.filePath(QStringLiteral("data/Vantorel/vantorel.sqlite")).toStdString());

    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("DISPLAY"), display.display());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QString());
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString());
    // Qt publishes on AT-SPI without asking whether a screen reader runs.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    testing_support::withoutStrictStringChecks(env);

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(VANTOREL_EXECUTABLE), {QStringLiteral("--demo")});
    ASSERT_TRUE(program.waitForStarted(10000));
    struct Stop {
        QProcess& p;
        ~Stop() {
            p.terminate();
            if (!p.waitForFinished(10000)) {
                p.kill();
                p.waitForFinished(3000);
            }
        }
    } stop{program};

    ASSERT_TRUE(pumpUntil([&] { return !watcher.items.isEmpty(); }, 60000))
        << "the tray item never registered:\n"
        << program.readAll().toStdString();
    // A click on the tray item opens the popover.
    watcher.activate(watcher.items.front());

    QProcess reader;
    reader.setProcessEnvironment(env);
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(kPython, {QStringLiteral(VANTOREL_ATSPI_SCRIPT)});
    ASSERT_TRUE(reader.waitForStarted(10000));
    const bool ended = pumpUntil([&] { return reader.state() == QProcess::NotRunning; }, 180000);
    if (!ended) reader.kill();
    reader.waitForFinished(3000);
    const std::string said = reader.readAll().toStdString();
    EXPECT_TRUE(ended) << "the reader did not finish:\n" << said;
    EXPECT_EQ(reader.exitCode(), 0) << said << "\nthe program said:\n" << program.readAll().toStdString();
    std::printf("%s", said.c_str());
}

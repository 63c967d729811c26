/*
 * Looks up the power settings command for the running desktop and launches it as a detached
 * process. It logs a warning and returns false when no command is known or the program fails to
 * start.
 */
#include "desktop/stats/battery/PowerSettingsLauncher.h"

#include <QProcess>
#include <QStringList>

#include "core/platform/linux/PowerSettingsCommand.h"
#include "core/support/Log.h"

namespace vantorel {

bool PowerSettingsLauncher::open() {
    const auto command = PowerSettingsCommand::forThisDesktop();
    if (!command) {
        logger("PowerSettings")->warn("no power settings panel found");
        return false;
    }
    QStringList arguments;
    for (const auto& a : command->arguments) arguments << QString::fromStdString(a);
    QProcess process;
    process.setProgram(QString::fromStdString(command->program));
    process.setArguments(arguments);
    // All three standard streams go to the null device, so the detached program writes nothing
    // into this process's streams.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        logger("PowerSettings")->warn("could not start {}", command->program);
        return false;
    }
    return true;
}

} // namespace vantorel

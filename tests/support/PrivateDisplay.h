/*
 * Runs Xvfb with -displayfd set to the write end of a pipe and reads the display number it writes
 * back, up to a newline, to form ":<n>"; the server is terminated when the object goes. The
 * modifier clears close-on-exec on that end in the child only, and the parent closes its copy
 * right after start, so the read stops at end of file if the server exits without writing.
 */
#pragma once

// A private X server (Xvfb) for one test, ended with it.

#include <fcntl.h>
#include <unistd.h>

#include <QProcess>
#include <QString>

namespace vantorel::testing {

class PrivateDisplay {
public:
    PrivateDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x800x24")});
        server_.setChildProcessModifier([fd = fds[1]] { ::fcntl(fd, F_SETFD, 0); });
        server_.start();
        ::close(fds[1]);
        QByteArray number;
        char c;
        while (server_.waitForStarted(3000) && ::read(fds[0], &c, 1) == 1 && c != '\n') number.append(c);
        ::close(fds[0]);
        // Nothing read leaves display_ empty, which ok() and callers treat as failure.
        if (!number.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~PrivateDisplay() {
        server_.terminate();
        server_.waitForFinished(3000);
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool ok() const { return !display_.isEmpty(); }
    // ":<n>", empty when the server did not start.
    QString display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

} // namespace vantorel::testing

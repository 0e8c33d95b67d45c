/*
 * Starts an Xvfb server that picks a free display number itself, reads that number from the
 * server's standard output into `name`, and kills the server on destruction.
 */
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A private Xvfb display for the life of the object; `name` is ":N".
struct XvfbDisplay {
    XvfbDisplay()
    {
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        xvfb.waitForStarted();
        QByteArray number;
        // The number can arrive in pieces; the newline marks it complete.
        while (!number.contains('\n') && xvfb.waitForReadyRead(30000))
            number += xvfb.readAllStandardOutput();
        name = ":" + QString::fromLatin1(number.trimmed());
    }
    ~XvfbDisplay()
    {
        xvfb.kill();
        xvfb.waitForFinished();
    }
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    QProcess xvfb;
    QString name;
};

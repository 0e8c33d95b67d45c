/*
 * Builds the desktop entry for an executable and writes it only when the bytes on disk differ, so
 * an unchanged start leaves the file alone. The one-argument install passes the running program's
 * path to the two-argument one, whose failures come back as text naming the entry's path.
 */
#include "QuelboDesktopEntry.h"

#include "libs/platform/QuelboAtomicFile.h"
#include "libs/platform/QuelboDesktopExec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString QuelboDesktopEntry::defaultPath()
{
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    return QDir(applications).filePath(QString::fromLatin1(fileName));
}

QString QuelboDesktopEntry::text(const QString &executablePath)
{
    // Only %1 is filled in here; arg() leaves %U alone because no digit follows the percent sign,
    // and the desktop later puts the opened links or files there.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quelbo\n"
                          "GenericName=Python IDE\n"
                          "Comment=Code, run, and understand Python locally.\n"
                          "Exec=%1 %U\n"
                          "Icon=text-x-python\n"
                          "Terminal=false\n"
                          "Categories=Development;IDE;\n"
                          "MimeType=x-scheme-handler/quelbo;\n"
                          "StartupNotify=true\n"
                          "StartupWMClass=quelbo\n")
        .arg(QuelboDesktopExec::argument(executablePath));
}

std::expected<void, QString> QuelboDesktopEntry::install(const QString &path)
{
    return install(path, QCoreApplication::applicationFilePath());
}

std::expected<void, QString> QuelboDesktopEntry::install(const QString &path, const QString &executablePath)
{
    const QByteArray wanted = text(executablePath).toUtf8();
    QFile current(path);
    // A file that is missing or cannot be opened counts as out of date, like one that differs by a
    // byte, and goes on to the write.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == wanted)
        return {};
    current.close();
    // mkpath also succeeds when the folder already exists, so only a real failure stops here.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return std::unexpected(QStringLiteral("cannot create the folder of ") + path);
    if (auto written = QuelboAtomicFile::writeAtomically(path, wanted); !written)
        return std::unexpected(path + QStringLiteral(": ") + written.error());
    return {};
}

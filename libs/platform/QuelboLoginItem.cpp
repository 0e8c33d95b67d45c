/*
 * Keeps the login entry on disk in step with a switch: setEnabled() writes the text built by
 * entryText() or removes the file, and isEnabled() reads the state back. Nothing is remembered
 * between calls, so a change made by another program shows at the next one.
 */
#include "QuelboLoginItem.h"

#include "libs/platform/QuelboAtomicFile.h"
#include "libs/platform/QuelboDesktopExec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString QuelboLoginItem::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/quelbo.desktop");
}

bool QuelboLoginItem::isEnabled(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        // Trimming lets a line with spaces around it or a "\r" at its end still match.
        const QByteArray line = raw.trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

std::expected<QString, QString> QuelboLoginItem::entryText(const QString &executablePath)
{
    if (executablePath.isEmpty())
        return std::unexpected(QStringLiteral("The program's path is unknown."));
    // A line break in the path would end the Exec line early and turn the rest into lines of their
    // own.
    for (const QChar c : executablePath)
        if (c.category() == QChar::Other_Control)
            return std::unexpected(QStringLiteral("The program's path holds a control character."));
    // arg() does not search the text it inserts, so a % in the path stays as argument() escaped
    // it.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quelbo\n"
                          "Comment=Open Quelbo when you log in.\n"
                          "Exec=%1\n"
                          "Icon=text-x-python\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(QuelboDesktopExec::argument(executablePath));
}

std::expected<void, QString> QuelboLoginItem::setEnabled(bool enabled, const QString &executablePath, const QString &path)
{
    if (!enabled) {
        // With no entry there is nothing to remove, so switching off twice succeeds.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return std::unexpected(QStringLiteral("Could not remove ") + path);
        return {};
    }
    // Built before the folder is made, so a refused path leaves the disk untouched.
    const auto text = entryText(executablePath);
    if (!text)
        return std::unexpected(text.error());
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return std::unexpected(QStringLiteral("Could not create the folder of ") + path);
    // The default options write at the path itself, so a link there is replaced, not followed.
    if (auto written = QuelboAtomicFile::writeAtomically(path, text->toUtf8()); !written)
        return std::unexpected(path + QStringLiteral(": ") + written.error());
    return {};
}

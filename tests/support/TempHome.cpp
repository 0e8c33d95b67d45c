/*
 * Moves the process into a throwaway home by rewriting environment variables, and undoes that on
 * destruction. The constructor saves the old values in saved_ before it overwrites them; the
 * destructor ends leftover processes, then restores from that map. The path accessors repeat the
 * constructor's folder names, so the two must change together.
 */
#include "support/TempHome.h"
#include "support/TestProcesses.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
// A variable the constructor sets must be listed here, or its temporary value would outlive the
// object.
const char *const kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                  "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR"};
}

TempHome::TempHome()
{
    // An unset variable is kept as nullopt, apart from one set to an empty value, so the
    // destructor can unset it again.
    for (const char *name : kVariables)
        saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    const QString root = dir_.path();
    QDir().mkpath(root + "/.local/share");
    QDir().mkpath(root + "/.config");
    QDir().mkpath(root + "/.cache");
    QDir().mkpath(root + "/.local/state");
    QDir().mkpath(root + "/run");
    QDir().mkpath(root + "/Documents");
    QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/.cache").toUtf8());
    qputenv("XDG_STATE_HOME", (root + "/.local/state").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/run").toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (root + "/Documents").toUtf8());
}

TempHome::~TempHome()
{
    // Comes first, while dir_ still exists: members are destroyed only after this body.
    endProcessesRunFrom(dir_.path());
    for (const auto &[name, value] : saved_) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString TempHome::dataHome() const { return path() + "/.local/share"; }
QString TempHome::configHome() const { return path() + "/.config"; }
QString TempHome::cacheHome() const { return path() + "/.cache"; }
QString TempHome::runtimeDir() const { return path() + "/run"; }
QString TempHome::appSupport() const { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

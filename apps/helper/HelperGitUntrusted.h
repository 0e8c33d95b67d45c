#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// What keeps git from running the commands a folder's own configuration
// names (.git/config and what it includes) while the folder is not trusted:
// filters, diff and merge drivers, hooks, the file-system monitor, ssh,
// credential and password programs, pagers, editors and signing programs.
// Each is given a harmless value on the command line, which git reads after
// every file; the user's own settings elsewhere stay as they are. A
// submodule's own configuration is the folder's too: git is kept out of
// submodules where it can be, and the command line also names harmless every
// command of each submodule's configuration, since git passes its command
// line on to the git it starts inside a submodule (a stage of a submodule's
// path always asks it).
namespace HelperGitUntrusted {

struct Settings {
    // "-c", "key=value" pairs, to go before the git command.
    QStringList configArguments;
    // The folder names an external diff program: diff, log and show get
    // --no-ext-diff (no value of the setting itself turns it off).
    bool noExternalDiff = false;
    // The folder names the programs a fetch or a push starts on the other
    // side; the first one named wins, so the command line names git's own.
    bool namesPackPrograms = false;
    // Environment variables that turn off what no setting can.
    QMap<QString, QString> environment;
};

// From the output of `git config -z --list --show-scope` run in the folder
// (and, one after the other, in each of its submodules).
Settings settingsFor(const QByteArray &scopedListing);

// The paths of the submodules in the output of `git ls-files -z --stage`.
QStringList submodulePaths(const QByteArray &stagedListing);

// The git arguments with what the settings cannot say put after the
// command: --no-ext-diff for diff, log and show, git's own pack programs for
// fetch, pull and push, and no look inside a submodule for status, diff,
// fetch, pull and push (a submodule's own settings in .gitmodules come
// after the configuration's).
QStringList commandArguments(const QStringList &arguments, const Settings &settings);

} // namespace HelperGitUntrusted

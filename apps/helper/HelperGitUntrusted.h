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
// every file; the user's own settings elsewhere stay as they are.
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

// From the output of `git config -z --list --show-scope` run in the folder.
Settings settingsFor(const QByteArray &scopedListing);

// The git arguments with what the settings cannot say put after the
// command: --no-ext-diff for diff, log and show, git's own pack programs for
// fetch, pull and push.
QStringList commandArguments(const QStringList &arguments, const Settings &settings);

} // namespace HelperGitUntrusted

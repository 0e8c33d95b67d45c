#pragma once

#include "apps/quelbo/workspace/model/QuelboDebugLocation.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QuelboTerminalModeState;

// Reads what the console's and the debugger's shells print: cuts markers,
// command echoes and variables payloads out of the console's output and
// turns them into the console state, and finds pdb's stop position in the
// debugger's output. Pure functions of the state they are given.
namespace QuelboConsoleOutputFilter {

struct Filtered {
    QString shown;        // what the transcript shows
    bool stateChanged = false;
};

// One decoded chunk of the console's output. A possible marker start at the
// end of the chunk is held back until the next chunk tells what it is; an
// open variables payload waits for its end marker.
Filtered filterConsoleOutput(QuelboTerminalModeState &state, const QString &chunk);

// One decoded chunk of the debugger's (pdb's) shell: the shell's ready
// marker goes, and while the launch's echo is suppressed nothing shows
// until the marker the launch prints before the program starts.
Filtered filterDebugOutput(QuelboTerminalModeState &state, const QString &chunk);

// The length of the text's longest ending that is the beginning (but not
// the whole) of one of the markers.
qsizetype holdBackLength(const QString &text, const QStringList &markers);

// "3 variables in app.py", "1 variable", "No user variables are defined in app.py."
QString variablesStatus(qsizetype count, const std::optional<QUrl> &loadedFileURL);

// Keeps the last 4000 characters of the debugger's output and gives the
// position of the last pdb "> file(line)" line in them, resolved against
// the project; none when there is none (or it names no real file).
std::optional<QuelboDebugLocation> scanDebugLocation(QuelboTerminalModeState &state, const QString &chunk,
                                                     const QUrl &projectURL);

} // namespace QuelboConsoleOutputFilter

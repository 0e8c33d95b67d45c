#pragma once

#include "QuelboConsoleVariable.h"

#include "libs/helper_protocol/QuelboHelperTerminalTypes.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// Everything the window knows about one terminal-like results surface (the
// terminal, the Python Console, the debugger's command-line fallback). Kept
// by the terminals model and written by the tasks that drive the session;
// the model's revision announces its changes. Main thread only.
class QuelboTerminalModeState {
public:
    struct Size {
        int columns = 0;
        int rows = 0;
        bool operator==(const Size &) const = default;
    };
    // The size a session starts with, until its view tells it its own.
    static constexpr Size initialSize{120, 30};

    std::optional<QuelboHelperWire::TerminalSession> session;
    QString output;
    QString input;
    bool isRunning = false;
    // The session was lost with the Helper: a Return starts a new one.
    bool offersNewSession = false;
    qint64 cursor = 0; // the Helper's read cursor
    QByteArray pendingInput;
    Size size; // the size the session was last given
    QUuid startGeneration = QUuid::createUuid(); // results of an older start attempt are ignored
    // The tasks that start, read, write and resize the session; cancelling a
    // handle asks its task to stop.
    std::optional<QFuture<void>> startTask;
    std::optional<QFuture<void>> readTask;
    std::optional<QFuture<void>> writeTask;
    std::optional<QFuture<void>> resizeTask;
    QString parserTail;
    bool suppressesCommandEcho = false;
    // The command whose echo is hidden only lists or sets variables: its
    // answer ends with a prompt the user already has, which is not shown
    // again (a refresh leaves the transcript as it was).
    bool quietCommandPending = false;
    bool swallowsPrompt = false;
    // The last edit of a variable that failed: the row's id and why.
    struct EditFailure {
        QString variableID;
        QString message;
        bool operator==(const EditFailure &) const = default;
    };
    std::optional<EditFailure> editFailure;
    bool shellReady = false;
    bool lineEditorReady = false;
    bool bootstrapReady = false;
    QList<QuelboConsoleVariable> variables;
    QString variablesStatus = QStringLiteral("Run a Python file in this console to inspect its globals.");
    std::optional<QUrl> loadedFileURL;
    std::optional<QUrl> pendingFileURL;
    bool executionRunning = false;
    QString debugParserTail;
    // Why the surface's session did not start and the surface takes no
    // input (a Python Console in a folder not trusted); empty while it may.
    QString inputRefusal;

    // Cancels and clears the start, read, write and resize tasks, in this
    // order; the session and the transcript stay.
    void cancelTasks();
    // Returns the console part to its start; the session, transcript, input,
    // cursor, size, tasks, variables status and debugger tail stay.
    void resetConsoleSession();
};

/*
 * Turns the raw text of the console's and the debugger's terminals into text to show and into
 * changes of the terminal state. Both filters append the chunk to state.parserTail, cut markers
 * and payloads out of it, and leave there whatever the next chunk still has to decide. Chunks of
 * one terminal must therefore come in order and once each, with the same state object. The search
 * for the debugger's position keeps a tail of its own, state.debugParserTail, so it does not
 * depend on what the filter has already cut away.
 */
#include "QuelboConsoleOutputFilter.h"

#include "QuelboConsoleProtocol.h"

#include "apps/quelbo/workspace/model/QuelboConsoleVariable.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboTranscript.h"

#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace {

using namespace QuelboConsoleProtocol;

// While a command's echo is suppressed, everything before the earliest of these is dropped, so a
// marker belongs here only if it can be the first output after an echo.
const QStringList &echoEndingMarkers()
{
    static const QStringList markers = {shellReadyMarker, consoleReadyMarker, executionBeginMarker, variablesBeginMarker};
    return markers;
}

// The end markers of the variables and failure payloads are left out on purpose: they are searched
// for only behind their begin marker, and from there on the tail is kept whole, so they cannot be
// shown in pieces.
const QStringList &holdBackMarkers()
{
    static const QStringList markers = {shellReadyMarker,     bracketedPasteOn,     consoleReadyMarker,       variablesBeginMarker,
                                        executionBeginMarker, executionEndMarker,   variableErrorBeginMarker};
    return markers;
}

// The prompt the console prints after a command, with the line break before it.
const QStringList &promptForms()
{
    static const QStringList forms = {QStringLiteral("\r\n>>> "), QStringLiteral("\n>>> "), QStringLiteral(">>> ")};
    return forms;
}

// Text that is not a JSON object gives an empty object, hence an empty name, and leaves the state
// as it was.
void readEditFailure(QuelboTerminalModeState &state, const QString &payload)
{
    const QJsonObject object = QJsonDocument::fromJson(payload.toUtf8()).object();
    const QString name = object.value(QStringLiteral("name")).toString();
    if (name.isEmpty())
        return;
    // This variable exists only to derive the id a global of that name has, so that the failure
    // can be matched to it.
    QuelboConsoleVariable variable;
    variable.name = name;
    variable.scope = QStringLiteral("global");
    state.editFailure = QuelboTerminalModeState::EditFailure{
        variable.id(), QStringLiteral("Not changed: ") + object.value(QStringLiteral("message")).toString()};
}

// Removes a line break at the front of text; true when there was one.
bool dropLeadingBreak(QString &text)
{
    for (const QString &form : {QStringLiteral("\r\n"), QStringLiteral("\n")})
        if (text.startsWith(form)) {
            text.remove(0, form.size());
            return true;
        }
    return false;
}

// Handles a quiet command's closing prompt at the front of the tail: removed
// when it is there, and false while the tail may still become it (or the
// failure line before it), so nothing is shown yet.
bool settlePrompt(QuelboTerminalModeState &state, QString &tail)
{
    // With the tail "\r\n>>> x" the first form matches and "x" is left over to show.
    for (const QString &form : promptForms()) {
        if (tail.startsWith(form)) {
            tail.remove(0, form.size());
            state.swallowsPrompt = false;
            return true;
        }
    }
    // The failure marker may follow a line break, so the tail is compared both with and without
    // it. "\r\n>>" is still the start of a prompt and "\r\n__QUELBO_VAR" may become the failure
    // marker, so both wait; "hello" can become neither, so swallowing ends and the text is shown.
    QString rest = tail;
    dropLeadingBreak(rest);
    const auto couldBecome = [&](const QString &whole) { return whole.startsWith(rest) || whole.startsWith(tail); };
    if (tail.isEmpty() || couldBecome(variableErrorBeginMarker)
        || std::any_of(promptForms().begin(), promptForms().end(), couldBecome))
        return false;
    state.swallowsPrompt = false;
    return true;
}

// Removes every occurrence; true when there was one.
bool removeAll(QString &text, const QString &marker)
{
    if (!text.contains(marker))
        return false;
    text.remove(marker);
    return true;
}

void readVariablesPayload(QuelboTerminalModeState &state, const QString &payload)
{
    const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8());
    // A document that is not an array is folded into the same error branch as a list that does not
    // decode; the empty error text is not used.
    auto variables = document.isArray() ? QuelboConsoleVariable::listFromJson(document.array())
                                        : std::expected<QList<QuelboConsoleVariable>, QString>(std::unexpected(QString()));
    // On failure the old variables, the edit failure and the pending file all stay; only the
    // status line changes.
    if (!variables) {
        state.variablesStatus = QStringLiteral("Variables could not be decoded. Try Refresh.");
        return;
    }
    state.variables = *variables;
    // A new list clears the last edit's failure. The reason for a failed edit comes after its
    // variables, so it is set again once that payload is read.
    state.editFailure.reset();
    // A file counts as loaded only once a list has been decoded after its run; the status below
    // then names it.
    if (state.pendingFileURL) {
        state.loadedFileURL = state.pendingFileURL;
        state.pendingFileURL.reset();
    }
    state.variablesStatus = QuelboConsoleOutputFilter::variablesStatus(state.variables.size(), state.loadedFileURL);
}

} // namespace

namespace QuelboConsoleOutputFilter {

// For "ab__QUE" and a marker starting "__QUELBO" the result is 5, the length of "__QUE". The
// search starts at one less than the marker's size, because a complete marker is not a partial
// one, and goes down only as far as the best length found so far.
qsizetype holdBackLength(const QString &text, const QStringList &markers)
{
    qsizetype longest = 0;
    for (const QString &marker : markers) {
        for (qsizetype n = std::min(marker.size() - 1, text.size()); n > longest; --n) {
            if (QStringView(text).right(n) == QStringView(marker).left(n)) {
                longest = n;
                break;
            }
        }
    }
    return longest;
}

QString variablesStatus(qsizetype count, const std::optional<QUrl> &loadedFileURL)
{
    const QString suffix = loadedFileURL ? QStringLiteral(" in ") + loadedFileURL->fileName() : QString();
    if (count == 0)
        return QStringLiteral("No user variables are defined") + suffix + u'.';
    return QString::number(count) + QStringLiteral(" variable") + (count == 1 ? QString() : QStringLiteral("s")) + suffix;
}

Filtered filterConsoleOutput(QuelboTerminalModeState &state, const QString &chunk)
{
    Filtered result;
    // A reference, so every cut below changes what the next call starts with.
    QString &tail = state.parserTail;
    tail += chunk;

    if (state.suppressesCommandEcho) {
        qsizetype earliest = -1;
        for (const QString &marker : echoEndingMarkers()) {
            const qsizetype at = tail.indexOf(marker);
            if (at >= 0 && (earliest < 0 || at < earliest))
                earliest = at;
        }
        if (earliest < 0) {
            // The echo is thrown away for good; only an ending that may be the start of one of
            // these markers survives, or a marker split between two chunks would be missed and the
            // suppression would never end.
            tail = tail.right(holdBackLength(tail, echoEndingMarkers()));
            return result;
        }
        // The marker itself stays in the tail, since the steps below must still see it to set
        // their flags or read the payload.
        tail.remove(0, earliest);
        state.suppressesCommandEcho = false;
        result.stateChanged = true;
    }

    if (removeAll(tail, shellReadyMarker))
        state.shellReady = true;
    if (removeAll(tail, bracketedPasteOn))
        state.lineEditorReady = true;
    if (removeAll(tail, consoleReadyMarker)) {
        state.bootstrapReady = true;
        state.variablesStatus = QStringLiteral("Python Console ready. Press Refresh to list its variables, or run a Python file to inspect its globals.");
        result.stateChanged = true;
    }
    // This marker has done its work by ending the echo; it changes no state here.
    removeAll(tail, executionBeginMarker);

    // Each pass takes one complete payload out of the tail. Variables go before failures, and the
    // loop ends when a payload is incomplete, a prompt is undecided or the plain text has been
    // handed out.
    for (;;) {
        const qsizetype begin = tail.indexOf(variablesBeginMarker);
        if (begin < 0) {
            if (removeAll(tail, executionEndMarker)) {
                state.executionRunning = false;
                result.stateChanged = true;
            }
            // A failed edit's reason follows its variables: read, never shown.
            if (const qsizetype failureAt = tail.indexOf(variableErrorBeginMarker); failureAt >= 0) {
                const qsizetype failureEnd = tail.indexOf(variableErrorEndMarker, failureAt);
                if (failureEnd < 0) {
                    if (!state.swallowsPrompt)
                        result.shown += tail.left(failureAt);
                    // While a prompt is being swallowed nothing is cut or shown, so the line break
                    // before the marker is still there to be dropped when the end marker arrives.
                    // Otherwise the text before the marker has just been shown and must go, or it
                    // would be shown twice.
                    tail.remove(0, state.swallowsPrompt ? 0 : failureAt);
                    break;
                }
                const qsizetype payloadStart = failureAt + variableErrorBeginMarker.size();
                readEditFailure(state, tail.mid(payloadStart, failureEnd - payloadStart));
                QString after = tail.mid(failureEnd + variableErrorEndMarker.size());
                dropLeadingBreak(after);
                QString before = tail.left(failureAt);
                // For a quiet command the breaks on both sides go: "\r\n", failure, "\r\n>>> "
                // becomes ">>> ", which settlePrompt then removes. For other commands the break
                // before the failure is kept as output.
                if (state.swallowsPrompt)
                    dropLeadingBreak(before);
                tail = before + after;
                result.stateChanged = true;
                // The joined text is scanned afresh, as it may hold another payload or the prompt.
                continue;
            }
            if (state.swallowsPrompt && !settlePrompt(state, tail))
                break;
            const qsizetype kept = holdBackLength(tail, holdBackMarkers());
            result.shown += tail.left(tail.size() - kept);
            tail = tail.right(kept);
            break;
        }
        // A run's end before the next payload (a command typed right after
        // the run) is a marker too, never text to show.
        QString before = tail.left(begin);
        // Only the text ahead of the payload is searched, so an end marker behind it is handled in
        // its own turn.
        if (removeAll(before, executionEndMarker)) {
            state.executionRunning = false;
            result.stateChanged = true;
        }
        // Shown at once even if the payload's end has not arrived; the tail is then cut back to
        // the begin marker so that this text is not repeated.
        result.shown += before;
        const qsizetype payloadStart = begin + variablesBeginMarker.size();
        const qsizetype end = tail.indexOf(variablesEndMarker, payloadStart);
        if (end < 0) {
            // The payload is still arriving: everything from its marker on waits.
            tail.remove(0, begin);
            break;
        }
        readVariablesPayload(state, tail.mid(payloadStart, end - payloadStart));
        // The first complete payload answers the quiet command, even one that could not be
        // decoded, and the prompt after it is the one to swallow.
        if (state.quietCommandPending) {
            state.quietCommandPending = false;
            state.swallowsPrompt = true;
        }
        result.stateChanged = true;
        tail.remove(0, end + variablesEndMarker.size());
    }
    return result;
}

Filtered filterDebugOutput(QuelboTerminalModeState &state, const QString &chunk)
{
    static const QStringList markers{shellReadyMarker, executionBeginMarker};
    Filtered result;
    QString &tail = state.parserTail;
    tail += chunk;
    if (state.suppressesCommandEcho) {
        // The shell's ready marker does not end the echo here; it is dropped with everything else
        // before the begin marker.
        const qsizetype begin = tail.indexOf(executionBeginMarker);
        if (begin < 0) {
            tail = tail.right(holdBackLength(tail, {executionBeginMarker}));
            return result;
        }
        tail.remove(0, begin + executionBeginMarker.size());
        state.suppressesCommandEcho = false;
        result.stateChanged = true;
    }
    for (const QString &marker : markers)
        removeAll(tail, marker);
    // As in the console filter, a split marker waits in the tail; here the rest can be shown
    // directly because there are no payloads to read.
    const qsizetype kept = holdBackLength(tail, markers);
    result.shown = tail.left(tail.size() - kept);
    tail = tail.right(kept);
    return result;
}

std::optional<QuelboDebugLocation> scanDebugLocation(QuelboTerminalModeState &state, const QString &chunk,
                                                     const QUrl &projectURL)
{
    // Keeping earlier output lets a position line that was split between chunks be matched once
    // its rest arrives.
    state.debugParserTail = QuelboTranscript::lastCharacters(state.debugParserTail + chunk, 4000);
    QString text = state.debugParserTail;
    // "\r\n" is replaced first so that it becomes one line break, not two; the pattern's ^ then
    // finds line starts whichever ending the terminal sent.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    static const QRegularExpression position(QStringLiteral("^> (.+?)\\((\\d+)\\).*?$"),
                                             QRegularExpression::MultilineOption);
    QRegularExpressionMatch last;
    // "> /p/app.py(12)<module>()" gives "/p/app.py" and 12. Later matches replace earlier ones,
    // since the last stop printed is the current one.
    for (auto it = position.globalMatch(text); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 line = last.captured(2).toLongLong(&ok);
    const QString path = last.captured(1);
    // A name such as "<string>" is code without a file, and a line number too large for qint64
    // fails to convert. Neither falls back to an earlier match.
    if (!ok || path.startsWith(u'<'))
        return std::nullopt;
    const QString absolute = path.startsWith(u'/') ? path : projectURL.toLocalFile() + u'/' + path;
    return QuelboDebugLocation{QUrl::fromLocalFile(QDir::cleanPath(absolute)), line};
}

} // namespace QuelboConsoleOutputFilter

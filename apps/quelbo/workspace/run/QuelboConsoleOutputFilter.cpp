#include "QuelboConsoleOutputFilter.h"

#include "QuelboConsoleProtocol.h"

#include "apps/quelbo/workspace/model/QuelboConsoleVariable.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboTranscript.h"

#include <QDir>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

using namespace QuelboConsoleProtocol;

const QStringList &echoEndingMarkers()
{
    static const QStringList markers = {shellReadyMarker, consoleReadyMarker, executionBeginMarker, variablesBeginMarker};
    return markers;
}

const QStringList &holdBackMarkers()
{
    static const QStringList markers = {shellReadyMarker,     bracketedPasteOn,     consoleReadyMarker,
                                        variablesBeginMarker, executionBeginMarker, executionEndMarker};
    return markers;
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
    auto variables = document.isArray() ? QuelboConsoleVariable::listFromJson(document.array())
                                        : std::expected<QList<QuelboConsoleVariable>, QString>(std::unexpected(QString()));
    if (!variables) {
        state.variablesStatus = QStringLiteral("Variables could not be decoded. Try Refresh.");
        return;
    }
    state.variables = *variables;
    if (state.pendingFileURL) {
        state.loadedFileURL = state.pendingFileURL;
        state.pendingFileURL.reset();
    }
    state.variablesStatus = QuelboConsoleOutputFilter::variablesStatus(state.variables.size(), state.loadedFileURL);
}

} // namespace

namespace QuelboConsoleOutputFilter {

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
            tail = tail.right(holdBackLength(tail, echoEndingMarkers()));
            return result;
        }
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
        state.variablesStatus = QStringLiteral("Python Console ready. Run a Python file to inspect its globals.");
        result.stateChanged = true;
    }
    removeAll(tail, executionBeginMarker);

    for (;;) {
        const qsizetype begin = tail.indexOf(variablesBeginMarker);
        if (begin < 0) {
            if (removeAll(tail, executionEndMarker)) {
                state.executionRunning = false;
                result.stateChanged = true;
            }
            const qsizetype kept = holdBackLength(tail, holdBackMarkers());
            result.shown += tail.left(tail.size() - kept);
            tail = tail.right(kept);
            break;
        }
        // A run's end before the next payload (a command typed right after
        // the run) is a marker too, never text to show.
        QString before = tail.left(begin);
        if (removeAll(before, executionEndMarker)) {
            state.executionRunning = false;
            result.stateChanged = true;
        }
        result.shown += before;
        const qsizetype payloadStart = begin + variablesBeginMarker.size();
        const qsizetype end = tail.indexOf(variablesEndMarker, payloadStart);
        if (end < 0) {
            // The payload is still arriving: everything from its marker on waits.
            tail.remove(0, begin);
            break;
        }
        readVariablesPayload(state, tail.mid(payloadStart, end - payloadStart));
        result.stateChanged = true;
        tail.remove(0, end + variablesEndMarker.size());
    }
    return result;
}

std::optional<QuelboDebugLocation> scanDebugLocation(QuelboTerminalModeState &state, const QString &chunk,
                                                     const QUrl &projectURL)
{
    state.debugParserTail = QuelboTranscript::lastCharacters(state.debugParserTail + chunk, 4000);
    QString text = state.debugParserTail;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    static const QRegularExpression position(QStringLiteral("^> (.+?)\\((\\d+)\\).*?$"),
                                             QRegularExpression::MultilineOption);
    QRegularExpressionMatch last;
    for (auto it = position.globalMatch(text); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 line = last.captured(2).toLongLong(&ok);
    const QString path = last.captured(1);
    if (!ok || path.startsWith(u'<'))
        return std::nullopt;
    const QString absolute = path.startsWith(u'/') ? path : projectURL.toLocalFile() + u'/' + path;
    return QuelboDebugLocation{QUrl::fromLocalFile(QDir::cleanPath(absolute)), line};
}

} // namespace QuelboConsoleOutputFilter

/*
 * Holds the run panel's state and announces each change to it by signal. beginRun() clears what
 * the last program left and hands out a generation token. finishRun() takes effect only while that
 * token is current, so a late answer cannot end a newer run. Text enters the transcript through
 * appendBounded(), whose result decides whether views may append or must redraw.
 */
#include "QuelboRunModel.h"

QuelboRunModel::QuelboRunModel(Hooks hooks, QObject *parent) : QObject(parent), hooks_(std::move(hooks)) {}

void QuelboRunModel::setUsesCurrentSelectedFile(bool uses)
{
    state_.usesCurrentSelectedFileRunConfiguration = uses;
    Q_EMIT changed();
}

void QuelboRunModel::setRunConfigurations(const QList<QuelboRunConfiguration> &configurations)
{
    state_.toolbarRunConfigurations = configurations;
    Q_EMIT changed();
}

bool QuelboRunModel::appendBounded(const QString &text)
{
    // The text moves in and out of the buffer, so a long transcript is never
    // copied to take one more chunk.
    const qsizetype before = state_.output.size();
    buffer_.text = std::move(state_.output);
    QuelboHelperClient::appendTrimmedOutput(text, buffer_);
    state_.output = std::move(buffer_.text);
    buffer_.text = QString();
    // Length tells whether the front was cut: 10 characters plus 5 giving 15 is a plain append,
    // while any other length means earlier text went.
    return state_.output.size() == before + text.size();
}

void QuelboRunModel::showMessage(const QString &text)
{
    // Segments, duration and exit status go before replaceOutput() emits its signal, so a view
    // redrawing on it does not see the old run's values beside the new text.
    state_.runSegments = {};
    state_.lastRunDuration.reset();
    state_.lastRunExitStatus.reset();
    replaceOutput(text);
    Q_EMIT changed();
}

void QuelboRunModel::replaceOutput(const QString &text)
{
    state_.output.clear();
    state_.standardErrorFrom.reset();
    // The whole buffer is reset, not just its text, so nothing else it holds from the old
    // transcript affects the new one.
    buffer_ = {};
    appendBounded(text);
    Q_EMIT outputReplaced();
}

void QuelboRunModel::appendOutput(const QString &text)
{
    if (text.isEmpty())
        return;
    // A cut at the front is no plain append: views redraw the whole text.
    if (appendBounded(text))
        Q_EMIT outputAppended(text);
    else
        Q_EMIT outputReplaced();
}

void QuelboRunModel::showFinishedTranscript(const QuelboRunSegmentList &segments, const QString &text)
{
    state_.runSegments = segments;
    replaceOutput(text);
    Q_EMIT changed();
}

void QuelboRunModel::setSegments(const QuelboRunSegmentList &segments)
{
    state_.runSegments = segments;
    Q_EMIT outputReplaced();
}

void QuelboRunModel::markStandardErrorFrom(qsizetype from)
{
    state_.standardErrorFrom = from;
    Q_EMIT outputReplaced();
}

void QuelboRunModel::setDuration(const std::optional<double> &seconds)
{
    state_.lastRunDuration = seconds;
    Q_EMIT changed();
}

QUuid QuelboRunModel::beginRun(const QString &firstLine, const QString &name)
{
    state_.runName = name;
    state_.output.clear();
    state_.standardErrorFrom.reset();
    buffer_ = {};
    appendBounded(firstLine);
    state_.runSegments = {};
    state_.lastRunDuration.reset();
    state_.lastRunExitStatus.reset();
    state_.runInput.clear();
    state_.runInputPrompt.reset();
    state_.isRunning = true;
    // The new token makes those of earlier runs stale. Both signals wait until the state is
    // complete, so listeners see the new run as a whole.
    state_.runGeneration = QUuid::createUuid();
    Q_EMIT outputReplaced();
    Q_EMIT changed();
    return state_.runGeneration;
}

void QuelboRunModel::abandonRun()
{
    // Only the token changes here: isRunning stays as it was, and no signal goes out.
    state_.runGeneration = QUuid::createUuid();
}

void QuelboRunModel::finishRun(const QUuid &token, double seconds, const std::optional<QuelboExitStatus> &status)
{
    if (state_.runGeneration != token)
        return;
    state_.lastRunDuration = seconds;
    state_.lastRunExitStatus = status;
    state_.runInputPrompt.reset();
    state_.isRunning = false;
    Q_EMIT changed();
}

void QuelboRunModel::markStopped()
{
    state_.isRunning = false;
    state_.runInput.clear();
    state_.runInputPrompt.reset();
    Q_EMIT changed();
}

void QuelboRunModel::askForInput(const QString &label)
{
    state_.runInputPrompt = label;
    Q_EMIT changed();
}

void QuelboRunModel::setInput(const QString &text)
{
    state_.runInput = text;
    Q_EMIT changed();
}

std::optional<QString> QuelboRunModel::takeInput()
{
    // Without a running program and an open prompt the typed text stays in the field. Otherwise it
    // is moved out and the prompt closed, so a second call gives none until askForInput() is
    // called again. An empty answer is still an answer, distinct from none.
    if (!state_.isRunning || !state_.runInputPrompt)
        return std::nullopt;
    const QString text = std::exchange(state_.runInput, QString());
    state_.runInputPrompt.reset();
    Q_EMIT changed();
    return text;
}

void QuelboRunModel::toggleSoftWrap()
{
    state_.softWrapOutput = !state_.softWrapOutput;
    Q_EMIT changed();
}

void QuelboRunModel::scrollToEnd()
{
    // A counter rather than a flag, so that each request is a new value even when the one before
    // was the same.
    ++state_.scrollOutputToken;
    Q_EMIT changed();
}

void QuelboRunModel::setDebugLocation(const std::optional<QuelboDebugLocation> &location)
{
    state_.debugLocation = location;
    Q_EMIT changed();
}

void QuelboRunModel::followDebugger(const std::optional<QuelboDebugLocation> &location)
{
    // The place is stored and announced before the file opens. None clears it and opens nothing.
    setDebugLocation(location);
    if (location && hooks_.openFile)
        hooks_.openFile(location->url, location->line);
}

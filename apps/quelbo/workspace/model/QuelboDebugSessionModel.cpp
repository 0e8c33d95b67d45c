/*
 * Holds the debugger state that views read: the protected setters store a value and then emit
 * changed, joined by stateChanged for the state and the session flag. A view's frame choice passes
 * the paused check in setSelectedFrameID, while a derived class can use setSelectedFrame directly.
 * Stop locations leave through the onLocationChange callback, not a signal.
 */
#include "QuelboDebugSessionModel.h"

#include "QuelboTranscript.h"

QuelboDebugSessionModel::QuelboDebugSessionModel(QObject *parent) : QObject(parent) {}

QuelboDebugSessionModel::~QuelboDebugSessionModel() = default;

bool QuelboDebugSessionModel::isSessionActive() const
{
    return state_.kind == State::Kind::starting || state_.kind == State::Kind::running
        || state_.kind == State::Kind::paused;
}

void QuelboDebugSessionModel::setSelectedFrameID(std::optional<qint64> id)
{
    if (!isPaused())
        return;
    setSelectedFrame(id);
}

void QuelboDebugSessionModel::setSelectedFrame(std::optional<qint64> id)
{
    if (selectedFrameID_ == id)
        return;
    selectedFrameID_ = id;
    Q_EMIT changed();
}

void QuelboDebugSessionModel::updateBreakpoints(const QList<QuelboBookmark> &breakpoints, const QUrl &fileURL)
{
    Q_UNUSED(fileURL);
    breakpoints_ = breakpoints;
}

QFuture<void> QuelboDebugSessionModel::stop()
{
    // There is no session to wait for here, so the caller gets a future that has already finished.
    return QtFuture::makeReadyFuture();
}

QFuture<void> QuelboDebugSessionModel::loadVariables(qint64 frameID)
{
    Q_UNUSED(frameID);
    return QtFuture::makeReadyFuture();
}

void QuelboDebugSessionModel::publishLocation(const QuelboDebugFrame &frame)
{
    if (!onLocationChange)
        return;
    if (!frame.sourcePath) {
        onLocationChange(std::nullopt);
        return;
    }
    onLocationChange(QuelboDebugLocation{QUrl::fromLocalFile(*frame.sourcePath), std::max<qint64>(frame.line, 1)});
}

void QuelboDebugSessionModel::setState(const State &state, const QString &statusMessage)
{
    // Both fields are stored before the signals, so a slot reads a state and message that belong
    // together. Setting an equal state again still emits.
    state_ = state;
    statusMessage_ = statusMessage;
    Q_EMIT changed();
    Q_EMIT stateChanged();
}

void QuelboDebugSessionModel::setHasVisualSession(bool has)
{
    if (hasVisualSession_ == has)
        return;
    hasVisualSession_ = has;
    Q_EMIT changed();
    Q_EMIT stateChanged();
}

void QuelboDebugSessionModel::setFrames(const QList<QuelboDebugFrame> &frames)
{
    frames_ = frames;
    Q_EMIT changed();
}

void QuelboDebugSessionModel::setVariables(const QList<QuelboDebugVariable> &variables)
{
    variables_ = variables;
    Q_EMIT changed();
}

void QuelboDebugSessionModel::clearConsoleOutput()
{
    consoleOutput_.clear();
    Q_EMIT changed();
}

void QuelboDebugSessionModel::appendConsoleOutput(const QString &text)
{
    if (text.isEmpty())
        return;
    const qsizetype before = consoleOutput_.size();
    // With 100 characters before and 20 added, a size of 120 means nothing was cut, and views may
    // append just the new text. Otherwise they get changed() alone and have to read the transcript
    // again.
    QuelboTranscript::appendCapped(consoleOutput_, text);
    // A cut transcript is not the old one plus the text.
    if (consoleOutput_.size() == before + text.size())
        Q_EMIT consoleOutputAppended(text);
    Q_EMIT changed();
}

void QuelboDebugSessionModel::clearPausedState()
{
    // The fields are all emptied before changed() goes out, so no slot sees a selection without
    // its frames. state_ is left alone: the caller sets it separately.
    frames_.clear();
    variables_.clear();
    selectedFrameID_.reset();
    stoppedThreadID_.reset();
    Q_EMIT changed();
    if (onLocationChange)
        onLocationChange(std::nullopt);
}

/*
 * Holds the terminal states of a window's surfaces and tells views when they change. Starting and
 * stopping is passed on to the driver, which writes the states through the keyed methods and notes
 * opened and closed session identifiers. Writes made here go through ensureState() and then
 * bump(), so listeners find the new content in place when the signal arrives. Identifiers still
 * noted at destruction are handed to the client to close.
 */
#include "QuelboTerminalsModel.h"

#include "QuelboTerminalSessionDriver.h"
#include "QuelboTranscript.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperTerminalClient.h"

const QList<QuelboResultsSurface> QuelboTerminalsModel::sessionSurfaces = {
    QuelboResultsSurface::terminal, QuelboResultsSurface::console, QuelboResultsSurface::debug};

QuelboTerminalsModel::QuelboTerminalsModel(const QuelboHelperClient &client, QuelboTerminalSessionDriver *driver,
                                           QObject *parent)
    : QObject(parent), client_(client), driver_(driver)
{
}

// Discarding a QFuture neither waits for its work nor cancels it, so the closing goes on after the
// model is gone.
QuelboTerminalsModel::~QuelboTerminalsModel()
{
    // Holds only the identifiers and the client, never the model.
    if (!openSessionIDs_.isEmpty())
        (void)closeLeftoverSessions(openSessionIDs_, client_);
}

// ---- Reading ---------------------------------------------------------------------

const QuelboTerminalModeState &QuelboTerminalsModel::state(QuelboResultsSurface surface) const
{
    // Static because the method returns a reference, which must stay valid after the call;
    // surfaces without a state share this one.
    static const QuelboTerminalModeState unused;
    const auto it = states_.constFind(surface);
    return it == states_.cend() ? unused : **it;
}

std::optional<QuelboHelperWire::TerminalSession> QuelboTerminalsModel::session(QuelboResultsSurface surface) const
{
    return state(surface).session;
}

QString QuelboTerminalsModel::output(QuelboResultsSurface surface) const
{
    return state(surface).output;
}

bool QuelboTerminalsModel::isRunning(QuelboResultsSurface surface) const
{
    return state(surface).isRunning;
}

// ---- Sessions ----------------------------------------------------------------------

void QuelboTerminalsModel::startSession(QuelboResultsSurface surface)
{
    if (sessionSurfaces.contains(surface) && driver_)
        driver_->startTerminalSession(surface);
}

void QuelboTerminalsModel::stopSession(QuelboResultsSurface surface)
{
    if (driver_)
        driver_->stopTerminalSession(surface);
    // Sent for any surface, even when no driver is attached.
    Q_EMIT sessionStopped(surface);
}

void QuelboTerminalsModel::stopSessions()
{
    for (QuelboResultsSurface surface : sessionSurfaces)
        stopSession(surface);
}

// ---- Transcripts --------------------------------------------------------------------

void QuelboTerminalsModel::appendOutput(const QString &text, QuelboResultsSurface surface)
{
    if (text.isEmpty())
        return;
    QuelboTranscript::appendCapped(ensureState(surface)->output, text);
    bump();
}

void QuelboTerminalsModel::clearOutput(QuelboResultsSurface surface)
{
    ensureState(surface)->output.clear();
    bump();
}

void QuelboTerminalsModel::endVisualDebugSession(const std::optional<QString> &message)
{
    // An open session means that the debug surface belongs to the command-line debugger, whose
    // running flag must not be cleared from here.
    if (session(QuelboResultsSurface::debug))
        return;
    ensureState(QuelboResultsSurface::debug)->isRunning = false;
    bump();
    // appendOutput() bumps again, so a message raises the revision by two in all, and none by one.
    // An empty message still adds a line break.
    if (message)
        appendOutput(*message + u'\n', QuelboResultsSurface::debug);
}

// ---- The driver's access -------------------------------------------------------------

std::shared_ptr<QuelboTerminalModeState> QuelboTerminalsModel::driverState(QuelboResultsSurface surface, DriverKey)
{
    // Returns a copy of the shared pointer, so the driver's tasks can keep the state beyond later
    // changes to the hash.
    return ensureState(surface);
}

void QuelboTerminalsModel::noteSessionOpened(const QString &sessionID, DriverKey)
{
    openSessionIDs_.insert(sessionID);
}

void QuelboTerminalsModel::noteSessionClosed(const QString &sessionID, DriverKey)
{
    openSessionIDs_.remove(sessionID);
}

void QuelboTerminalsModel::bumpRevision(DriverKey)
{
    bump();
}

QFuture<void> QuelboTerminalsModel::closeLeftoverSessions(const QSet<QString> &sessionIDs, const QuelboHelperClient &client)
{
    return client.async([sessionIDs, &client] {
        for (const QString &id : sessionIDs)
            client.terminals().close(id);
    });
}

const std::shared_ptr<QuelboTerminalModeState> &QuelboTerminalsModel::ensureState(QuelboResultsSurface surface)
{
    // The returned reference points into the hash and a later insertion may invalidate it; callers
    // use it at once or copy the pointer.
    auto &entry = states_[surface];
    if (!entry)
        entry = std::make_shared<QuelboTerminalModeState>();
    return entry;
}

void QuelboTerminalsModel::bump()
{
    // Counted before the signal, so a directly connected slot that calls revision() reads the
    // number it was passed.
    ++revision_;
    Q_EMIT revisionChanged(revision_);
}

/*
 * Keeps one shared state per results surface in a hash. Writers go through state(), which fills a
 * missing entry, while the const readers look the surface up and fall back to an empty value, so
 * that asking never adds one.
 */
#include "QuelboTerminalStates.h"

#include "QuelboTranscript.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperTerminalClient.h"

std::shared_ptr<QuelboTerminalModeState> QuelboTerminalStates::state(QuelboResultsSurface surface)
{
    // The subscript inserts a null pointer for a new surface and the reference lets it be filled
    // in place. The readers rely on this when they dereference a found entry without a null check.
    auto &entry = states_[surface];
    if (!entry)
        entry = std::make_shared<QuelboTerminalModeState>();
    return entry;
}

std::optional<QuelboHelperWire::TerminalSession> QuelboTerminalStates::session(QuelboResultsSurface surface) const
{
    const auto it = states_.constFind(surface);
    return it == states_.cend() ? std::nullopt : (*it)->session;
}

QString QuelboTerminalStates::output(QuelboResultsSurface surface) const
{
    const auto it = states_.constFind(surface);
    return it == states_.cend() ? QString() : (*it)->output;
}

bool QuelboTerminalStates::isRunning(QuelboResultsSurface surface) const
{
    const auto it = states_.constFind(surface);
    return it != states_.cend() && (*it)->isRunning;
}

bool QuelboTerminalStates::appendOutput(const QString &text, QuelboResultsSurface surface)
{
    // Checked before state() is called, since that call would create the entry.
    if (text.isEmpty())
        return false;
    QuelboTranscript::appendCapped(state(surface)->output, text);
    return true;
}

QFuture<void> QuelboTerminalStates::closeLeftoverTerminalSessions(const QSet<QString> &sessionIDs,
                                                                  const QuelboHelperClient &client)
{
    return client.async([sessionIDs, &client] {
        for (const QString &id : sessionIDs)
            client.terminals().close(id);
    });
}

/*
 * Holds the sentences for edit errors and the path clean-up for file URLs.
 */
#include "QuelboAssistantEditProposal.h"

#include <QDir>

QString quelboAssistantEditErrorMessage(QuelboAssistantEditError error)
{
    switch (error) {
    case QuelboAssistantEditError::invalidTarget:
        return QStringLiteral("The proposed file is outside this project or is blocked from AI actions.");
    case QuelboAssistantEditError::differentProject:
        return QStringLiteral("This proposal belongs to a different project window.");
    case QuelboAssistantEditError::differentFile:
        return QStringLiteral("The current editor file changed after this proposal was generated.");
    case QuelboAssistantEditError::staleContent:
        return QStringLiteral("The file changed after this proposal was generated. Review a new proposal before applying it.");
    case QuelboAssistantEditError::unchangedContent:
        return QStringLiteral("The proposed replacement does not change the current file.");
    case QuelboAssistantEditError::editorUnavailable:
        return QStringLiteral("The current editor is not ready to apply this proposal.");
    }
    // Only a value outside the enumerators gets here; it yields a null string.
    return {};
}

QUrl quelboAssistantStandardizedURL(const QUrl &url)
{
    // cleanPath works on file paths, so any other URL comes back unchanged.
    if (!url.isLocalFile())
        return url;
    // Works on the text of the path alone: /p/a/../b becomes /p/b, symbolic links are not
    // resolved, and the file need not exist.
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

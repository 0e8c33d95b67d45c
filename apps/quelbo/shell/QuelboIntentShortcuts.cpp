/*
 * Builds the shortcut list and keeps the project values last taken by a refresh. The two are
 * independent: the phrases carry only tokens, and the values stay empty until
 * updateAppShortcutParameters() first runs.
 */
#include "QuelboIntentShortcuts.h"

namespace {
// The list is made on first use, so it does not depend on the order in which static objects are
// set up.
QList<QuelboProjectEntity> &parameterValues()
{
    static QList<QuelboProjectEntity> values;
    return values;
}
} // namespace

// The tokens stay in the text, as in "Open ${target} with ${applicationName}"; replacing them is
// left to the reader of the phrase.
QList<QuelboAppShortcut> QuelboIntentShortcuts::appShortcuts()
{
    const QString app = applicationNameToken;
    return {
        {QStringLiteral("open-project"), QStringLiteral("Open ") + projectToken + QStringLiteral(" with ") + app,
         QStringLiteral("Open Project"), QStringLiteral("folder")},
        {QStringLiteral("open-last-project"), QStringLiteral("Open my last Python project with ") + app,
         QStringLiteral("Open Last Project"), QStringLiteral("clock.arrow.circlepath")},
        {QStringLiteral("create-python-file"), QStringLiteral("Create a Python file with ") + app,
         QStringLiteral("Create Python File"), QStringLiteral("doc.badge.plus")},
        {QStringLiteral("run-current-file"), QStringLiteral("Run my Python file with ") + app,
         QStringLiteral("Run Python File"), QStringLiteral("play.fill")},
        {QStringLiteral("run-tests"), QStringLiteral("Run my Python tests with ") + app,
         QStringLiteral("Run Python Tests"), QStringLiteral("checkmark.circle")},
        {QStringLiteral("analyze-project"), QStringLiteral("Analyze my Python project with ") + app,
         QStringLiteral("Analyze Project"), QStringLiteral("waveform.path.ecg")},
    };
}

void QuelboIntentShortcuts::updateAppShortcutParameters(const QuelboProjectEntitySources &sources)
{
    // Replaces the whole list, so projects that are gone drop out.
    parameterValues() = QuelboProjectEntity::allEntities(sources);
}

QList<QuelboProjectEntity> QuelboIntentShortcuts::projectParameterValues() { return parameterValues(); }

#pragma once

#include "QuelboProjectEntity.h"

#include <QList>
#include <QString>

// One shortcut the application offers without any set-up: its intent (as
// the `--intent` command that performs it), its spoken phrase, a short
// title and a symbol. In a phrase, "${applicationName}" stands for the
// application's name and "${target}" for the project.
struct QuelboAppShortcut {
    QString intent;
    QString phrase;
    QString shortTitle;
    QString systemImage;

    bool operator==(const QuelboAppShortcut &) const = default;
};

// The application's shortcuts, one per intent. There is no desktop service
// to hand them to, so the parameter refresh keeps the project values that
// the first shortcut's phrase offers. Main thread only.
namespace QuelboIntentShortcuts {

inline const QString applicationNameToken = QStringLiteral("${applicationName}");
inline const QString projectToken = QStringLiteral("${target}");
inline const QString tileColor = QStringLiteral("blue");

// Built anew on every call, in the order of the intents.
QList<QuelboAppShortcut> appShortcuts();
// Takes the current project entities as the values of the project phrase.
void updateAppShortcutParameters(const QuelboProjectEntitySources &sources = {});
// What the last refresh took.
QList<QuelboProjectEntity> projectParameterValues();

} // namespace QuelboIntentShortcuts

#pragma once

#include <QString>

// The launcher's texts and selection rules, apart from any widget.
namespace QuelboProjectLauncherPresentation {

// "RECENTLY OPENED", or "RESULTS" while the query as typed is not empty.
QString sectionTitle(const QString &query);
// "3 available", "6 of 8 · type to search all", "2 of 8".
QString countText(const QString &query, int filtered, int visible, int total);
// The selection after an up (-1) or down (+1) move among `rows` rows.
int movedSelection(int selectedIndex, int step, int rows);
// The path with the home folder written as "~".
QString abbreviatedPath(const QString &path, const QString &homePath);

struct EmptyState {
    QString symbol;
    QString title;
    QString message;
};
EmptyState emptyState(const QString &query);

} // namespace QuelboProjectLauncherPresentation

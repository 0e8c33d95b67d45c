#pragma once

#include "QuelboEditorTabsModel.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The open tabs of a project window as its stored state keeps them: a
// compact JSON object of places (paths below the project, absolute ones for
// files outside it) and the index of the selected tab.
namespace QuelboStoredTabs {

struct Tabs {
    QList<QuelboEditorTabsModel::TabPlace> tabs;
    qsizetype selected = 0;
    // How many tabs were stored, kept or not.
    qsizetype storedCount = 0;
};

QString encode(const QList<QuelboEditorTabsModel::TabPlace> &tabs, const std::optional<QUrl> &selected,
               const QUrl &projectURL);

// The stored tabs whose files are still there, as regular files; the
// selection moves to the tab before a dropped one. Text that is no such
// object gives none.
std::optional<Tabs> decode(const QString &text, const QUrl &projectURL);

} // namespace QuelboStoredTabs

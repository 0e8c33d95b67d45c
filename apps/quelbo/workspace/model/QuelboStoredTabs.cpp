/*
 * Turns a window's open tabs into one compact JSON string and back. Writing stores a place for
 * each tab plus the index of the selected one; reading checks the string's shape, resolves each
 * path against the project folder and drops tabs whose file is gone. Because dropping shifts
 * positions, the reader recomputes the selected index as it goes instead of taking the stored one.
 */
#include "QuelboStoredTabs.h"

#include "QuelboNavigationLocation.h"
#include "QuelboProjectContainment.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace QuelboStoredTabs {

QString encode(const QList<QuelboEditorTabsModel::TabPlace> &tabs, const std::optional<QUrl> &selected,
               const QUrl &projectURL)
{
    QList<QuelboNavigationLocation> places;
    qsizetype selectedIndex = 0;
    for (const auto &tab : tabs) {
        const QString path = QuelboTextUtil::standardizedPath(tab.fileURL);
        // The size before the append is the index this tab is about to get. With no selection, or
        // one that matches no tab, the index stays 0.
        if (selected && QuelboTextUtil::standardizedPath(*selected) == path)
            selectedIndex = places.size();
        places.append({QuelboProjectContainment::relativePath(tab.fileURL, projectURL).value_or(path), tab.line, tab.column});
    }
    const QJsonObject object{{QStringLiteral("selected"), selectedIndex},
                             {QStringLiteral("tabs"), QuelboNavigationLocation::listToJson(places)}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<Tabs> decode(const QString &text, const QUrl &projectURL)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that fails to parse gives a null document, so this also rejects broken JSON.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto places = QuelboNavigationLocation::listFromJson(object.value(QStringLiteral("tabs")).toArray());
    if (!places || !object.value(QStringLiteral("selected")).isDouble())
        return std::nullopt;
    const qsizetype storedSelection = object.value(QStringLiteral("selected")).toInteger();
    Tabs kept;
    kept.storedCount = places->size();
    for (qsizetype i = 0; i < places->size(); ++i) {
        const QuelboNavigationLocation &place = places->at(i);
        if (place.relativePath.isEmpty())
            continue;
        // An absolute path marks a file that had no path relative to the project when it was
        // stored.
        const QString path = QDir::isAbsolutePath(place.relativePath)
                                 ? place.relativePath
                                 : projectURL.toLocalFile() + u'/' + place.relativePath;
        if (!QFileInfo(path).isFile())
            continue;
        // The selection stays on its tab, or the nearest kept one before it.
        if (i <= storedSelection)
            kept.selected = kept.tabs.size();
        kept.tabs.append({QuelboTextUtil::standardizedFileUrl(QUrl::fromLocalFile(path)), std::max<qint64>(place.line, 1),
                          std::max<qint64>(place.column, 1)});
    }
    // Each index set above was followed by an append, so only an empty list gets here, and max(-1,
    // 0) gives 0. Example: for stored tabs A, B, C with selection 2 and C missing, A sets 0, B
    // sets 1, and B ends up selected.
    if (kept.selected >= kept.tabs.size())
        kept.selected = std::max<qsizetype>(kept.tabs.size() - 1, 0);
    return kept;
}

} // namespace QuelboStoredTabs

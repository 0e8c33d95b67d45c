#pragma once

#include "apps/quelbo/editor/core/QuelboOutlineSymbol.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One row of the navigation palette: a project or recent file, or a symbol
// of the current file; and the palette's scoring and ordering of rows.
struct QuelboNavigationPaletteItem {
    QUrl url;
    QString title;
    QString detail;
    std::optional<qint64> line;
    std::optional<qint64> column;
    QString symbolName;
    QString searchTitle;  // lowercased once
    QString searchDetail; // lowercased once
    // The row's place among all rows by `detail` in the file browser's
    // order (equal details share it): ties of score keep that order.
    qint64 detailRank = 0;

    // The path of the url, ":", the line (0 when none), ":", the column (0 when none), ":", the title.
    QString id() const;

    bool operator==(const QuelboNavigationPaletteItem &) const = default;

    static QuelboNavigationPaletteItem file(const QUrl &fileURL, const QUrl &projectURL);
    static QuelboNavigationPaletteItem symbol(const QUrl &fileURL, const QuelboOutlineSymbol &symbol);

    // The file's path below the project folder, or its whole path outside it.
    static QString relativePath(const QUrl &fileURL, const QUrl &projectURL);
    static QString paletteFileSymbolName(const QUrl &fileURL);
    // The icon of an outline symbol kind (the structure panel shares it).
    static QString outlineSymbolName(QuelboOutlineSymbol::Kind kind);

    // Smaller is better; none drops the row. `key` is trimmed and lowercased.
    static std::optional<qint64> matchScore(const QuelboNavigationPaletteItem &item, const QString &key);
    // Sets each row's detailRank; done once when the rows are built.
    static void rankDetails(QList<QuelboNavigationPaletteItem> &items);
    // The rows matching the query, best first (score, then detail, then source order);
    // all rows in source order for a blank query.
    static QList<QuelboNavigationPaletteItem> filtered(const QList<QuelboNavigationPaletteItem> &items, const QString &query);
};

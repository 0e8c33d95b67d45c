#pragma once

#include "QuelboProjectGit.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/model/QuelboFileNode.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

// One file or folder of the project tree, as the panel computed it: the row
// only draws its inputs, and a click runs `activate`.
struct QuelboProjectRow {
    QuelboFileNode node;
    int depth = 0;
    QuelboChromeColors ink;
    bool isSelected = false;
    bool isOpen = false;
    std::optional<GitChange> gitChange;
    bool hasUnsavedChanges = false;
    std::function<void()> activate;

    static constexpr int height = 21;
    static QColor red();
    static QColor green();

    QString name() const;
    // "Modified, not saved", "Untracked by Git", ... or empty for a clean item.
    QString statusText() const;
    // "M*", "U", "D", "A", "R", "M"; empty for a clean item. Folders never show theirs.
    QString badgeText() const;
    std::optional<QColor> badgeColour() const;
    bool showsBadge() const;
    QString tooltip() const;
    QString accessibilityLabel() const;
    QColor nameColour() const;
    QColor iconColour() const;
    // Files only: the symbol of the file's kind.
    QString fileSymbol() const;
    static QString fileSymbol(const QUrl &url);
    // Inside the row's 5-point outer padding.
    qreal leadingPadding() const { return depth * 18 + 6; }

    // Draws the row into its full rectangle (outer padding included).
    void paint(QPainter &painter, const QRectF &rect, const QWidget *device) const;
};

// The placeholder under an open folder without entries.
struct QuelboProjectEmptyFolderRow {
    int depth = 0; // one deeper than the folder
    QuelboChromeColors ink;

    static QString text() { return QStringLiteral("Empty"); }
    static QString accessibilityLabel() { return QStringLiteral("Empty folder"); }
    qreal leadingPadding() const { return depth * 18 + 24; }
    void paint(QPainter &painter, const QRectF &rect) const;
};

#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "libs/helper_protocol/QuelboGitChange.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <optional>

class QPainter;
class QWidget;

// One row of the commit panel's change list. The list paints its rows
// instead of making a widget for each, so a working tree of thousands of
// changes costs only the rows in view; this class holds what a row shows
// and where its parts lie, and paints it.
class QuelboCommitChangeRow {
public:
    using GitChange = QuelboHelperWire::GitChange;

    // The row's height: 21 points, or more when the name's font needs it.
    static int height();
    static QFont nameFont();

    // The word for git's two-character status code: a conflict first, then
    // untracked, added, deleted, renamed and modified; any other code as
    // git gave it, blanks trimmed.
    static QString gitStatusLabel(const QString &status);
    static bool isFolder(const GitChange &change);
    // The project folder with the change's path appended.
    static QUrl fileURL(const QUrl &projectURL, const GitChange &change);
    // The last component of the path (a folder's own name for a folder).
    static QString displayName(const GitChange &change);
    // "folder" for a folder, otherwise the file's symbol by its extension.
    static QString symbolName(const GitChange &change);
    // Status, path, where a moved file came from, and what stands in the way.
    static QString helpText(const GitChange &change, bool exists);
    // The help of the box in front: the conflict mark's reason, or what
    // ticking the checkbox does.
    static QString leadingHelpText(const GitChange &change, bool included);
    // The help shown at a point of the row: the box's over the box, the row's elsewhere.
    static QString helpTextAt(const QRectF &listRow, const QPointF &at, const GitChange &change, bool included, bool exists);
    // The open document is this change's file (never a folder).
    static bool isSelectedDocument(const GitChange &change, const QUrl &fileURL, const std::optional<QUrl> &selectedFileURL);

    enum class IconTone { gold, softGold, secondary };
    static IconTone iconTone(const GitChange &change, bool selected);

    // The parts of a row within its rectangle in the list: the rounded
    // row itself (inset 5 from the list's sides), the box in front (the
    // checkbox, or the conflict mark) and the label button after it.
    static QRectF rowShape(const QRectF &listRow);
    static QRectF leadingBox(const QRectF &listRow);
    static QRectF labelArea(const QRectF &listRow);

    struct Look {
        GitChange change;
        bool exists = true;
        bool selected = false;  // the open document
        bool included = false;  // in the next commit
        bool busy = false;      // a git operation runs
        bool hovered = false;
        QString folder; // beside the name where names clash
    };
    static void paint(QPainter &painter, const QWidget *device, const QRectF &listRow, const Look &look,
                      const QuelboChromeColors &ink);
};

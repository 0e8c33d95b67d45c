/*
 * Works out the texts, geometry and colours of a commit change row and paints them. The three
 * rectangle functions build on each other: rowShape() insets the list's rectangle, leadingBox()
 * sits at its left, and labelArea() takes the rest. paint() and helpTextAt() both go through them,
 * so a changed inset moves the drawing and the tooltip regions together. Nothing is kept between
 * calls; everything comes in through the arguments.
 */
#include "QuelboCommitChangeRow.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/vcs/model/QuelboGitChangesModel.h"
#include "apps/quelbo/vcs/QuelboGitStatusRules.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/panels/QuelboFileSymbolName.h"
#include "apps/quelbo/workspace/panels/QuelboPanelRowPainting.h"

#include <QApplication>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
constexpr qreal listInset = 5;   // the row's rounded shape within the list
constexpr qreal rowPadding = 6;  // the row's content within its shape
// The gap between box and label, icon and name, and name and folder.
constexpr qreal spacing = 5;
// The checkbox and the conflict mark share this width, so labels line up in both kinds of row.
constexpr qreal leadingWidth = 14;

} // namespace

QString QuelboCommitChangeRow::gitStatusLabel(const QString &status) { return QuelboGitChangesModel::statusLabel(status); }

// Git marks an untracked folder by a trailing slash, so the path alone decides and the disk is not
// asked.
bool QuelboCommitChangeRow::isFolder(const GitChange &change) { return change.path.endsWith(u'/'); }

QUrl QuelboCommitChangeRow::fileURL(const QUrl &projectURL, const GitChange &change)
{
    // filePath() joins without normalising, so a folder's trailing slash survives: /work/app and
    // src/new/ give /work/app/src/new/.
    return QUrl::fromLocalFile(QDir(projectURL.toLocalFile()).filePath(change.path));
}

QString QuelboCommitChangeRow::displayName(const GitChange &change) { return QuelboGitChangesModel::displayName(change); }

QString QuelboCommitChangeRow::symbolName(const GitChange &change)
{
    if (isFolder(change))
        return QuelboIcon("folder");
    // The slash turns the repository's relative path into an absolute one for the URL; the result
    // names no real location and serves only to pick the symbol.
    return fileSymbolName(QUrl::fromLocalFile(QStringLiteral("/") + change.path));
}

QString QuelboCommitChangeRow::helpText(const GitChange &change, bool exists)
{
    // Shows git's raw code rather than gitStatusLabel()'s word. A rename of a.py to b.py starts
    // with its code, then "b.py (from a.py)".
    QString text = change.status + QStringLiteral(" \u00B7 ") + change.path;
    if (change.originalPath)
        text += QStringLiteral(" (from ") + *change.originalPath + QStringLiteral(")");
    if (change.isConflicted())
        text += QStringLiteral(" \u00B7 resolve before committing");
    if (!exists)
        text += QStringLiteral(" \u00B7 deleted");
    return text;
}

QString QuelboCommitChangeRow::leadingHelpText(const GitChange &change, bool included)
{
    // Conflict comes first because such a row shows the mark instead of a checkbox, so there is
    // nothing to tick.
    if (change.isConflicted())
        return QuelboGitChangesModel::conflictHelp;
    if (included && QuelboGitStatusRules::isPartlyStaged(change))
        return QStringLiteral("Partly included: only the staged part is committed. Remove from commit");
    return included ? QStringLiteral("Remove from commit") : QStringLiteral("Include in commit");
}

QString QuelboCommitChangeRow::helpTextAt(const QRectF &listRow, const QPointF &at, const GitChange &change, bool included, bool exists)
{
    return leadingBox(listRow).contains(at) ? leadingHelpText(change, included) : helpText(change, exists);
}

bool QuelboCommitChangeRow::isSelectedDocument(const GitChange &change, const QUrl &fileURL, const std::optional<QUrl> &selectedFileURL)
{
    if (isFolder(change) || !selectedFileURL)
        return false;
    // Both paths are cleaned so that doubled slashes or ".." don't hide a match. The comparison is
    // textual: case counts, and symbolic links are not resolved.
    return QDir::cleanPath(fileURL.toLocalFile()) == QDir::cleanPath(selectedFileURL->toLocalFile());
}

QFont QuelboCommitChangeRow::nameFont() { return QuelboStyle::font(QuelboTextSize::body); }

// A line height of 17 gives 19 and is raised to 21; a line height of 22 gives 24.
int QuelboCommitChangeRow::height() { return std::max(21, QuelboChromePainting::lineHeight(nameFont()) + 2); }

QuelboCommitChangeRow::IconTone QuelboCommitChangeRow::iconTone(const GitChange &change, bool selected)
{
    // The open document's gold wins over the Python tone.
    if (selected)
        return IconTone::gold;
    if (!isFolder(change) && QFileInfo(change.path).suffix().compare(QLatin1String("py"), Qt::CaseInsensitive) == 0)
        return IconTone::softGold;
    return IconTone::secondary;
}

QRectF QuelboCommitChangeRow::rowShape(const QRectF &listRow) { return listRow.adjusted(listInset, 0, -listInset, 0); }

QRectF QuelboCommitChangeRow::leadingBox(const QRectF &listRow)
{
    // For a list row from 0 to 300, the shape spans 5 to 295 and the box 11 to 25. It takes the
    // full row height, so the box's tooltip also shows above and below the drawn checkbox.
    const QRectF shape = rowShape(listRow);
    return QRectF(shape.left() + rowPadding, shape.top(), leadingWidth, shape.height());
}

QRectF QuelboCommitChangeRow::labelArea(const QRectF &listRow)
{
    const QRectF shape = rowShape(listRow);
    const qreal left = leadingBox(listRow).right() + spacing;
    // In the same 300-wide row the label runs from 30 to 289, a width of 259. A very narrow row
    // can make the width negative; paint() clamps the room for the name to zero.
    return QRectF(left, shape.top(), shape.right() - rowPadding - left, shape.height());
}

void QuelboCommitChangeRow::paint(QPainter &painter, const QWidget *device, const QRectF &listRow, const Look &look,
                                  const QuelboChromeColors &ink)
{
    using namespace QuelboPanelRowPainting;
    // Keeps the antialiasing and the opacity set below from leaking into whatever is painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = rowShape(listRow);
    if (look.selected)
        paintSelection(painter, shape, ink, QuelboRadius::control);
    else if (look.hovered)
        QuelboChromePainting::fillRounded(painter, shape, QuelboRadius::control, ink.colour(QuelboColourRole::hover));

    const QColor gold = ink.colour(QuelboColourRole::highlight);
    const QColor text = look.selected ? strongText(ink) : ink.colour(QuelboColourRole::text);
    const QRectF leading = leadingBox(listRow);
    if (look.change.isConflicted()) {
        paintSymbol(painter, device, leading, QuelboIcon("exclamationmark.triangle.fill"), gold, 11);
    } else {
        QStyleOptionButton box;
        const int side = 13;
        // Centred in the leading box and rounded to whole coordinates: a centre of 18 gives 11.5,
        // which rounds to 12.
        box.rect = QRect(qRound(leading.center().x() - side / 2.0), qRound(leading.center().y() - side / 2.0), side, side);
        // A file staged in part goes in only in part: the box says so.
        const QStyle::State mark = !look.included                                   ? QStyle::State_Off
                                   : QuelboGitStatusRules::isPartlyStaged(look.change) ? QStyle::State_NoChange
                                                                                     : QStyle::State_On;
        box.state = mark | (look.busy ? QStyle::State_None : QStyle::State_Enabled);
        // Without a widget, the application's palette and style stand in, so device may be null.
        box.palette = device ? device->palette() : QApplication::palette();
        QStyle *style = device ? device->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, device);
    }

    const QRectF label = labelArea(listRow);
    const bool enabled = !isFolder(look.change) && look.exists;
    // Fades everything drawn from here on, which is icon, status, name and folder, for folders and
    // missing files. The background and the box are already painted and keep full strength.
    painter.setOpacity(enabled ? 1.0 : 0.6);
    QColor iconColour = ink.colour(QuelboColourRole::muted);
    switch (iconTone(look.change, look.selected)) {
    case IconTone::gold: iconColour = gold; break;
    case IconTone::softGold: iconColour = QuelboChromeColors::withOpacity(gold, 0.8); break;
    case IconTone::secondary: break;
    }
    const QRectF icon(label.left(), label.top(), 14, label.height());
    paintSymbol(painter, device, icon, symbolName(look.change), iconColour, 11);

    const QFont statusFont = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    const QString status = gitStatusLabel(look.change.status);
    const qreal statusWidth = textWidth(status, statusFont);
    // The status is placed first, against the right edge and never shortened; the name and folder
    // share what remains.
    const QRectF statusBox(label.right() - statusWidth, label.top(), statusWidth, label.height());
    paintText(painter, statusBox, status, statusFont, look.included ? ink.colour(QuelboColourRole::success) : gold, Qt::ElideNone);

    const qreal nameLeft = icon.right() + spacing;
    // With a label from 30 to 289 and a status 50 wide, the name starts at 49 and the room is 239
    // - 6 - 49 = 184.
    const qreal room = qMax<qreal>(0, statusBox.left() - 6 - nameLeft);
    const QString name = displayName(look.change);
    const QFont folderFont = QuelboStyle::font(QuelboTextSize::footnote);
    // The folder keeps up to two fifths of a short row, so the names it
    // tells apart are not all cut down to the same ellipsis.
    qreal folderRoom = 0;
    // The folder gets its full width if the name leaves enough, otherwise the larger of the
    // leftover and two fifths. With room 184, a name 150 wide and a folder 100 wide, the leftover
    // is 28 and two fifths is 73.6, so the folder gets 73.6 and the name is cut to 105.4.
    if (!look.folder.isEmpty())
        folderRoom = std::min(textWidth(look.folder, folderFont) + 1, std::max(room - textWidth(name, nameFont()) - 1 - spacing, room * 0.4));
    const QRectF nameBox(nameLeft, label.top(), qMax<qreal>(0, room - (folderRoom > 0 ? folderRoom + spacing : 0)), label.height());
    // The returned width places the folder right behind the name as drawn, not at the end of
    // nameBox.
    const qreal nameWidth = paintText(painter, nameBox, name, nameFont(), text, Qt::ElideMiddle);
    // Cut at its start: its last folders tell the files apart.
    if (folderRoom > 0)
        paintText(painter, QRectF(nameLeft + nameWidth + spacing, label.top(), folderRoom, label.height()), look.folder, folderFont,
                  ink.colour(QuelboColourRole::faint), Qt::ElideLeft);
    painter.restore();
}

/*
 * Paints a commit row in two lines, or a placeholder while the model has no commit for it yet. The
 * row height is handed in at construction and returned by sizeHint(), while the static rowHeight()
 * works out a fitting one from the same fonts that paint() uses. Padding and offsets appear in
 * both places, so a change to one needs the other to follow.
 */
#include "QuelboGitCommitDelegate.h"

#include "QuelboGitLogSurface.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/panels/QuelboPanelRowPainting.h"
#include "apps/quelbo/vcs/model/QuelboGitCommitsModel.h"

#include <QDateTime>
#include <QPainter>

QuelboGitCommitDelegate::QuelboGitCommitDelegate(int rowHeight, QObject *parent)
    : QStyledItemDelegate(parent)
    , rowHeight_(rowHeight)
    , ink_(QuelboChromeColors::current(nullptr))
{
}

QSize QuelboGitCommitDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight_};
}

QFont QuelboGitCommitDelegate::subjectFont() { return QuelboStyle::font(QuelboTextSize::body, QFont::Medium); }
QFont QuelboGitCommitDelegate::bylineFont() { return QuelboStyle::font(QuelboTextSize::caption); }

int QuelboGitCommitDelegate::rowHeight()
{
    // 5 points of padding above and below the two lines, 2 between them.
    return 5 + QuelboChromePainting::lineHeight(subjectFont()) + 2 + QuelboChromePainting::lineHeight(bylineFont()) + 5;
}

void QuelboGitCommitDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboPanelRowPainting;
    // The cast is unchecked, so the view has to show a QuelboGitCommitsModel directly; a proxy
    // model in between would make it invalid. A null result means the commit has not arrived.
    const auto *commit = static_cast<const QuelboGitCommitsModel *>(index.model())->commitAt(index.row());
    const bool isSelected = option.state & QStyle::State_Selected;
    const bool hovering = option.state & QStyle::State_MouseOver;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Leaves 5 free at each side and 1 at the bottom, so the rounded shapes of neighbouring rows
    // do not touch.
    const QRectF shape = QRectF(option.rect).adjusted(5, 0, -5, -1);
    if (isSelected) {
        QuelboChromePainting::fillRounded(*painter, shape, QuelboRadius::row, QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::highlight), 0.2));
        // Drawn after the tinted shape, so the narrow bar at the left edge stands out at full
        // strength.
        QuelboChromePainting::fillRounded(*painter, QRectF(shape.left(), shape.top(), 2, shape.height()), QuelboRadius::hairline, ink_.colour(QuelboColourRole::highlight));
    } else if (hovering) {
        QuelboChromePainting::fillRounded(*painter, shape, QuelboRadius::row, ink_.colour(QuelboColourRole::hover));
    }
    const QRectF content = shape.adjusted(8, 5, -8, -5);
    if (!commit) {
        // A commit still on its way: two faint bars where its lines will be.
        const QColor bar = QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::muted), 0.14);
        // The 12 is the indent of the real text, 6 for the dot and 6 for the gap, so the text
        // appears where the bars were.
        const QRectF subject(content.left() + 12, content.top() + 4, content.width() * 0.6, 8);
        const QRectF details(content.left() + 12, content.top() + 22, content.width() * 0.35, 7);
        // Capsules: each bar rounds by half its height.
        QuelboChromePainting::fillRounded(*painter, subject, subject.height() / 2, bar);
        QuelboChromePainting::fillRounded(*painter, details, details.height() / 2, bar);
        // This early return needs its own restore() to balance the save() above.
        painter->restore();
        return;
    }
    // The local fonts share their names with the static functions and hide them, hence the
    // qualified calls.
    const QFont subjectFont = QuelboGitCommitDelegate::subjectFont();
    const QFont hashFont = QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true);
    const QFont bylineFont = QuelboGitCommitDelegate::bylineFont();
    const qreal firstHeight = QuelboChromePainting::lineHeight(subjectFont);
    const QRectF first(content.left(), content.top(), content.width(), firstHeight);
    paintSymbol(*painter, option.widget, QRectF(first.left(), first.top(), 6, first.height()), QuelboIcon("circle.fill"),
                isSelected ? ink_.colour(QuelboColourRole::highlight) : ink_.colour(QuelboColourRole::accent), 6);
    // The hash is measured first and keeps its full width; the subject takes what is left.
    const qreal hashWidth = textWidth(commit->shortHash, hashFont);
    paintText(*painter, QRectF(first.right() - hashWidth, first.top(), hashWidth, first.height()), commit->shortHash, hashFont,
              ink_.colour(QuelboColourRole::faint), Qt::ElideNone);
    const qreal subjectLeft = first.left() + 6 + 6;
    // With the line running from 13 to 313 and a hash 50 wide, the subject starts at 25 and gets
    // 313 - 50 - 4 - 25 = 234. In a narrow row the width stops at 0.
    paintText(*painter, QRectF(subjectLeft, first.top(), std::max<qreal>(0, first.right() - hashWidth - 4 - subjectLeft), first.height()),
              commit->subject, subjectFont, isSelected ? strongText(ink_) : ink_.colour(QuelboColourRole::text));
    const QRectF second(content.left() + 12, first.bottom() + 2, content.width() - 12, content.bottom() - first.bottom() - 2);
    // The current time is read at each paint, so the age shown is as fresh as the last repaint.
    paintText(*painter, second, QuelboGitLogSurface::bylineText(*commit, QDateTime::currentDateTime()), bylineFont, ink_.colour(QuelboColourRole::muted));
    painter->restore();
}

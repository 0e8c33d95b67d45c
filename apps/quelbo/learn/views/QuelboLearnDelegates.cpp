/*
 * Measures and paints the rows of the Learn panel, with a delegate each for sections, lessons and
 * examples, notes and steps, guides, and buttons. Where a row's height depends on its text,
 * sizeHint and paint go through the same helpers, and the two must keep using equal widths and
 * paddings or text will not fit its row. Section and guide headers share paintDisclosure. A
 * guide's card is spread over neighbouring rows, and paintCard draws the slice that belongs to
 * each. The delegates read their item straight from the model and take most colours from ink_.
 */
#include "QuelboLearnDelegates.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/learn/QuelboLearnItemsModel.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSelectionEdge.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QColor learnCompletionGreen()
{
    return QuelboStyle::colour(QuelboColourRole::success);
}

namespace {

using Kind = QuelboLearnItem::Kind;
using Edge = QuelboLearnItem::CardEdge;

// The list's side margin, and the card's inset within it.
constexpr int kSide = 8;
constexpr int kCardInset = 8;
// Steps and summaries sit under the guide's title.
constexpr int kCardText = kSide + kCardInset + 21;

QFont noteFont() { return QuelboStyle::font(QuelboTextSize::caption); }
QFont buttonFont() { return QuelboStyle::font(QuelboTextSize::caption); }

// The focus ring of the current row while the list has focus.
void paintFocus(QPainter &painter, const QStyleOptionViewItem &option, const QRectF &shape, const QuelboChromeColors &ink)
{
    // The view marks the current row as selected, so both flags together mean that this row has
    // the keyboard.
    if (!(option.state & QStyle::State_HasFocus) || !(option.state & QStyle::State_Selected))
        return;
    painter.setPen(QPen(QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::accent), 0.7), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel line on whole pixels inside the shape. The pen and the
    // empty brush stay set afterwards, so callers choose their own before drawing on.
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), QuelboRadius::control, QuelboRadius::control);
}

int wrappedHeight(const QString &text, const QFont &font, int width)
{
    // The height of 100000 only leaves room for any number of lines; the result is the height the
    // wrapped text takes. A panel narrower than the margins would give a width of zero or less,
    // hence the lower limit of 1.
    return QFontMetrics(font).boundingRect(QRect(0, 0, qMax(1, width), 100000), Qt::TextWordWrap, text).height();
}

} // namespace

// ---- Shared -------------------------------------------------------------------

const QuelboLearnItem &QuelboLearnDelegate::itemAt(const QModelIndex &index)
{
    // The cast is unchecked: the view must use a QuelboLearnItemsModel directly, with no proxy
    // model between them.
    return static_cast<const QuelboLearnItemsModel *>(index.model())->rowAt(index.row());
}

int QuelboLearnDelegate::rowWidth(const QStyleOptionViewItem &option)
{
    // While sizes are being worked out, option.rect need not have the row's final width. The
    // viewport's width is the one the row is painted with, so text wraps the same way in both
    // passes.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

void QuelboLearnDelegate::paintCard(QPainter &painter, const QRect &row, Edge edge) const
{
    if (edge == Edge::none)
        return;
    // The extra half pixel at each side keeps the 1-pixel border sharp.
    const QRectF card = QRectF(row).adjusted(kSide + 0.5, 0, -kSide - 0.5, 0);
    const qreal radius = QuelboRadius::card;
    // Each slice draws the whole card's outline clipped to itself, so the
    // slices meet without seams.
    const qreal above = (edge == Edge::top || edge == Edge::whole) ? 2 : radius * 2;
    // An end of the card lies 2 pixels inside the row, leaving room for the border. An open end
    // runs two radii past the row, which moves its round corners out of sight.
    const qreal below = (edge == Edge::bottom || edge == Edge::whole) ? 2 : radius * 2;
    // For a row from y = 100 to 140 and a radius R, a top slice runs from 102 to 140 + 2R, a
    // middle one from 100 - 2R to 140 + 2R, and a whole card from 102 to 138.
    const QRectF outline = card.adjusted(0, (edge == Edge::top || edge == Edge::whole) ? above : -above, 0,
                                         (edge == Edge::bottom || edge == Edge::whole) ? -below : below);
    QPainterPath path;
    path.addRoundedRect(outline, radius, radius);
    painter.save();
    // Cuts off the overhang of the open ends, which would otherwise be drawn over the neighbouring
    // rows.
    painter.setClipRect(row);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, QuelboStyle::textTone(0.035, ink_.isDark));
    painter.setPen(QPen(ink_.colour(QuelboColourRole::hover), 1));
    painter.drawPath(path);
    painter.restore();
}

namespace {

QFont titleFont() { return QuelboStyle::font(QuelboTextSize::caption, QFont::DemiBold); }
QFont trailingFont() { return QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true); }
// A header's first line: the chevron and symbol stand in it, centred.
constexpr int kDisclosureLine = 21;
// The chevron, the symbol and their gaps before the title.
constexpr int kDisclosureLead = 12 + 4 + 14 + 6;

qreal trailingWidth(const QuelboLearnItem &item)
{
    return item.trailing.isEmpty() ? 0 : QFontMetricsF(trailingFont()).horizontalAdvance(item.trailing) + 6;
}

} // namespace

// Returns one or two lines. If "Run a script" is too wide but "Run a" fits, the result is "Run a"
// and "script".
QStringList QuelboLearnDelegate::titleLines(const QString &title, const QFontMetricsF &metrics, qreal width)
{
    if (metrics.horizontalAdvance(title) <= width)
        return {title};
    // The last space that leaves the first line within the width.
    qsizetype cut = -1;
    // The condition at > 0 ends the loop when no space is left (-1) and never accepts a leading
    // space, which would leave the first line empty.
    for (qsizetype at = title.indexOf(u' '); at > 0; at = title.indexOf(u' ', at + 1)) {
        if (metrics.horizontalAdvance(title.left(at)) > width)
            break;
        cut = at;
    }
    // Not even the first word fits, or there is no space to break at, so the title stays on one
    // line and is shortened.
    if (cut < 0)
        return {metrics.elidedText(title, Qt::ElideRight, width)};
    // Skips the space at the break. What remains gets a single line, shortened if it is still too
    // wide.
    const QString rest = title.mid(cut + 1);
    return {title.left(cut), metrics.elidedText(rest, Qt::ElideRight, width)};
}

int QuelboLearnDelegate::disclosureHeight(int lines)
{
    // The first line always takes 21 pixels and each further one the font's line spacing, rounded
    // up. With a spacing of 14.3, two lines need 21 + 15 = 36.
    return kDisclosureLine + std::max(0, lines - 1) * int(std::ceil(QFontMetricsF(titleFont()).lineSpacing()));
}

QStringList QuelboLearnDelegate::disclosureTitle(const QuelboLearnItem &item, qreal width)
{
    // The lead is 12 + 4 + 14 + 6 = 36 pixels, so a header 240 wide without trailing text leaves
    // 200 for the title. paintDisclosure advances x by the same steps; change both together.
    const qreal titleWidth = std::max<qreal>(0, width - kDisclosureLead - trailingWidth(item) - 4);
    return titleLines(item.title, QFontMetricsF(titleFont()), titleWidth);
}

void QuelboLearnDelegate::paintDisclosure(QPainter &painter, const QStyleOptionViewItem &option, const QRect &r, const QuelboLearnItem &item) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The hover fill and the focus ring reach 4 pixels past r on both sides, so callers must leave
    // at least that much margin.
    const QRectF hover = QRectF(r).adjusted(-4, 0, 4, 0);
    if (option.state & QStyle::State_MouseOver)
        QuelboChromePainting::fillRounded(painter, hover, QuelboRadius::control, ink_.colour(QuelboColourRole::hover));
    paintFocus(painter, option, hover, ink_);
    const QColor dim = ink_.colour(QuelboColourRole::muted);
    // The chevron, the symbol and the trailing text are centred in this strip, so they stay beside
    // the first line when the title has two.
    const QRectF first(r.left(), r.top(), r.width(), kDisclosureLine);
    qreal x = r.left();
    QuelboChromePainting::drawSymbol(painter, option.widget, QRectF(x, first.top(), 12, first.height()),
                                     item.expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), dim, 9);
    x += 12 + 4;
    QuelboChromePainting::drawSymbol(painter, option.widget, QRectF(x, first.top(), 14, first.height()), item.symbolName, dim, 12);
    x += 14 + 6;
    const qreal trailing = trailingWidth(item);
    if (!item.trailing.isEmpty()) {
        painter.setFont(trailingFont());
        painter.setPen(ink_.colour(QuelboColourRole::faint));
        painter.drawText(QRectF(r.right() - trailing - 4, first.top(), trailing + 4, first.height()), Qt::AlignRight | Qt::AlignVCenter,
                         item.trailing);
    }
    painter.setFont(titleFont());
    painter.setPen(dim);
    // QRect::right() is left + width - 1, so this box is a pixel narrower than the width used for
    // breaking the title. Qt::TextDontClip lets a full line run past it.
    const qreal titleWidth = std::max<qreal>(0, r.right() - x - trailing - 4);
    const QStringList lines = disclosureTitle(item, r.width());
    const qreal lineHeight = std::ceil(QFontMetricsF(titleFont()).lineSpacing());
    // With a line height of 15, the centred first line covers 3 to 18 of the 21 pixels, and the
    // second starts at (21 + 15) / 2 = 18, right below it.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first line centres on the chevron; the next ones follow it.
        const QRectF box = i == 0 ? QRectF(x, first.top(), titleWidth, first.height())
                                  : QRectF(x, first.top() + (first.height() + lineHeight) / 2 + (i - 1) * lineHeight, titleWidth,
                                           lineHeight);
        painter.drawText(box, Qt::AlignLeft | (i == 0 ? Qt::AlignVCenter : Qt::AlignTop) | Qt::TextDontClip, lines.at(i));
    }
}

// ---- Sections -----------------------------------------------------------------

QSize QuelboLearnSectionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Room above every section but the first.
    const QuelboLearnItem &item = itemAt(index);
    const int lines = int(disclosureTitle(item, rowWidth(option) - 2 * kSide).size());
    // A one-line title gives 21 pixels in the first row and 29 in the others.
    return {rowWidth(option), disclosureHeight(lines) + (index.row() > 0 ? 8 : 0)};
}

void QuelboLearnSectionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QuelboLearnItem &item = itemAt(index);
    const int height = disclosureHeight(int(disclosureTitle(item, option.rect.width() - 2 * kSide).size()));
    // The header is set against the bottom of the row, so the extra 8 pixels of later sections end
    // up above it without asking for the row number again.
    paintDisclosure(*painter, option, option.rect.adjusted(kSide, option.rect.height() - height, -kSide, 0), item);
    painter->restore();
}

// ---- Lessons and examples -----------------------------------------------------

QSize QuelboLearnLessonDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height is fixed because the title is never wrapped: paint shortens it to one line.
    return {rowWidth(option), 26};
}

void QuelboLearnLessonDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QuelboLearnItem &item = itemAt(index);
    const bool progress = item.kind == Kind::lesson;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // One pixel is left free above and below, so the fills of neighbouring rows do not touch.
    const QRectF r = QRectF(option.rect).adjusted(kSide, 1, -kSide, -1);
    QPainterPath shape;
    shape.addRoundedRect(r, QuelboRadius::control, QuelboRadius::control);
    // The current row keeps its selection colour under the mouse; hover shows only on the others.
    if (item.isCurrent)
        painter->fillPath(shape, ink_.colour(QuelboColourRole::selection));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillPath(shape, ink_.colour(QuelboColourRole::hover));
    if (item.isCurrent)
        QuelboSelectionEdge::paint(*painter, r, ink_.colour(QuelboColourRole::highlight), 2, QuelboRadius::control, option.direction == Qt::RightToLeft);
    paintFocus(*painter, option, r, ink_);

    qreal x = r.left() + 8;
    const QColor symbolColour = item.isCurrent ? ink_.colour(QuelboColourRole::highlight) : ink_.colour(QuelboColourRole::muted);
    QuelboChromePainting::drawSymbol(*painter, option.widget, QRectF(x, r.top(), 13, r.height()),
                                     item.isComplete ? QStringLiteral("checkmark") : QStringLiteral("doc.text"), symbolColour, 12);
    x += 13 + 5;
    // Only lessons have a bar. For other rows its width is 0 and the title takes the space.
    const qreal barWidth = progress ? 40 : 0;
    const qreal right = r.right() - 8;
    if (progress) {
        const QRectF track(right - barWidth, r.center().y() - 2, barWidth, 4);
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, QuelboRadius::tight, QuelboRadius::tight);
        painter->fillPath(trackPath, QuelboStyle::textTone(0.10, ink_.isDark));
        // The bar is either an empty track or completely filled; there is no state between.
        if (item.isComplete)
            painter->fillPath(trackPath, learnCompletionGreen());
    }
    const QFont titleFont = QuelboStyle::font(QuelboTextSize::caption);
    painter->setFont(titleFont);
    painter->setPen(item.isCurrent ? QuelboStyle::textTone(1, ink_.isDark) : ink_.colour(QuelboColourRole::text));
    // In a row 300 wide, x is 34 and right is 284, so a lesson's title gets 284 - 40 - 6 - 34 =
    // 204 pixels and an example's 250.
    const qreal titleWidth = std::max<qreal>(0, right - barWidth - (progress ? 6 : 0) - x);
    painter->drawText(QRectF(x, r.top(), titleWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(titleFont).elidedText(item.title, Qt::ElideRight, titleWidth));
    painter->restore();
}

// ---- Notes and steps ----------------------------------------------------------

namespace {

// The text's box in a note row of `width`, and the step number's square.
QRect noteTextRect(const QuelboLearnItem &item, const QRect &row)
{
    // Only the sides are moved in here; callers add the space above and below. In a row 300 wide a
    // guide's note gets 300 - 37 - 19 = 244 pixels, a step 221 because of its number, and a plain
    // note 282.
    switch (item.kind) {
    case Kind::guideNote:
        return row.adjusted(kCardText, 0, -kSide - kCardInset - 3, 0);
    case Kind::guideStep:
        return row.adjusted(kCardText + 16 + 7, 0, -kSide - kCardInset - 3, 0);
    default:
        return row.adjusted(kSide + 2, 0, -kSide, 0);
    }
}

// Space above the text: a hint stands a little apart from the rows above.
int noteTop(const QuelboLearnItem &item)
{
    return item.kind == Kind::note ? 5 : 4;
}

int noteBottom(const QuelboLearnItem &item)
{
    // The last slice of a card needs more room, since the card's border lies 2 pixels inside the
    // row. This is tested before the kind.
    return item.cardEdge == Edge::bottom ? 9 : (item.kind == Kind::note ? 3 : 4);
}

} // namespace

QSize QuelboLearnNoteDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QuelboLearnItem &item = itemAt(index);
    const int width = rowWidth(option);
    // Only the width counts here, so a rectangle without height will do.
    const QRect text = noteTextRect(item, QRect(0, 0, width, 0));
    const int height = wrappedHeight(item.title, noteFont(), text.width());
    // A step is at least as high as its number's 16-pixel square. One 13-pixel line of text gives
    // 4 + 16 + 4 = 24, or 29 in the card's last row.
    return {width, noteTop(item) + qMax(height, item.kind == Kind::guideStep ? 16 : 0) + noteBottom(item)};
}

void QuelboLearnNoteDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QuelboLearnItem &item = itemAt(index);
    painter->save();
    paintCard(*painter, option.rect, item.cardEdge);
    painter->setRenderHint(QPainter::Antialiasing);
    // Takes off the same space that sizeHint added, which leaves the text the height it was
    // measured with.
    const QRect text = noteTextRect(item, option.rect).adjusted(0, noteTop(item), 0, -noteBottom(item));
    if (item.kind == Kind::guideStep) {
        // Steps back over the 16 + 7 pixels that noteTextRect reserved for the square and its gap.
        const QRectF square(text.left() - 16 - 7, text.top(), 16, 16);
        QuelboChromePainting::fillRounded(*painter, square, QuelboRadius::small, QuelboStyle::textTone(0.07, ink_.isDark));
        painter->setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::Bold));
        painter->setPen(ink_.colour(QuelboColourRole::muted));
        painter->drawText(square, Qt::AlignCenter, QString::number(item.number));
    }
    painter->setFont(noteFont());
    painter->setPen(item.kind == Kind::guideStep ? ink_.colour(QuelboColourRole::text) : ink_.colour(QuelboColourRole::muted));
    painter->drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, item.title);
    painter->restore();
}

// ---- Guides -------------------------------------------------------------------

QSize QuelboLearnGuideDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Cards stand 5 points apart.
    const QuelboLearnItem &item = itemAt(index);
    const int lines = int(disclosureTitle(item, rowWidth(option) - 2 * (kSide + kCardInset)).size());
    // The 4 pixels at the bottom belong to a closed card only; an open one continues in the next
    // row. A one-line title gives 5 + 4 + 21 + 4 = 34 closed and 30 open.
    return {rowWidth(option), 5 + 4 + disclosureHeight(lines) + (item.expanded ? 0 : 4)};
}

void QuelboLearnGuideDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QuelboLearnItem &item = itemAt(index);
    painter->save();
    // The 5-pixel gap is cut off before painting, so the card's slice is clipped below it and the
    // gap stays empty.
    const QRect card = option.rect.adjusted(0, 5, 0, 0);
    paintCard(*painter, card, item.cardEdge);
    // Must equal the width in sizeHint, or the title could break into a different number of lines
    // than the row has room for.
    const int width = card.width() - 2 * (kSide + kCardInset);
    paintDisclosure(*painter, option, QRect(card.left() + kSide + kCardInset, card.top() + 4, width,
                                            disclosureHeight(int(disclosureTitle(item, width).size()))), item);
    painter->restore();
}

// ---- Buttons ------------------------------------------------------------------

QList<QuelboLearnButtonsDelegate::Button> QuelboLearnButtonsDelegate::buttons(const QuelboLearnItem &item, const QRect &row) const
{
    QList<Button> made;
    // The rectangles are left empty here and filled in by the loop below, once the titles and so
    // the widths are known.
    if (item.kind == Kind::lessonActions) {
        made.append({QStringLiteral("Continue"), {}, ink_.colour(QuelboColourRole::accent), true});
        made.append({item.isComplete ? QStringLiteral("Mark incomplete") : QStringLiteral("Mark complete"), {},
                     item.isComplete ? ink_.colour(QuelboColourRole::muted) : learnCompletionGreen(), false});
    } else {
        made.append({item.title, {}, ink_.colour(QuelboColourRole::accent), true});
    }
    const QFontMetrics metrics(buttonFont());
    const int height = metrics.height() + 6;
    int x = item.kind == Kind::guideAction ? row.left() + kCardText : row.left() + kSide;
    // The space above and the height of the buttons are repeated in sizeHint and have to be
    // changed there too.
    const int top = row.top() + (item.kind == Kind::lessonActions ? 9 : 4);
    for (Button &button : made) {
        // Adds 10 pixels on either side of the title. With a title 50 wide, a first button at x =
        // 8 is 70 wide and the next one starts at 86.
        const int width = metrics.horizontalAdvance(button.title) + 20;
        button.rect = QRect(x, top, width, height);
        x += width + 8;
    }
    return made;
}

QSize QuelboLearnButtonsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QuelboLearnItem &item = itemAt(index);
    const int height = QFontMetrics(buttonFont()).height() + 6;
    // With a font height of 14 a button is 20 high. Lesson actions outside a card then take 9 + 20
    // + 3 = 32 pixels, and an action that ends a card 4 + 20 + 9 = 33.
    return {rowWidth(option), (item.kind == Kind::lessonActions ? 9 : 4) + height + (item.cardEdge == Edge::bottom ? 9 : 3)};
}

void QuelboLearnButtonsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QuelboLearnItem &item = itemAt(index);
    painter->save();
    paintCard(*painter, option.rect, item.cardEdge);
    painter->setRenderHint(QPainter::Antialiasing);
    const bool focused = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected);
    const QList<Button> laid = buttons(item, option.rect);
    painter->setFont(buttonFont());
    for (qsizetype i = 0; i < laid.size(); ++i) {
        const Button &button = laid.at(i);
        const QRectF box = QRectF(button.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        // The first button is the one Return presses: it carries the focus.
        if (focused && i == 0)
            QuelboChromePainting::fillRounded(*painter, box, QuelboRadius::row, QuelboChromeColors::withOpacity(button.colour, 0.12));
        if (button.outlined) {
            painter->setPen(QPen(button.colour, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box, QuelboRadius::row, QuelboRadius::row);
        }
        // Set again for the title because a button without an outline has not set the pen and
        // would take over the colour used before it.
        painter->setPen(button.colour);
        painter->drawText(button.rect, Qt::AlignCenter, button.title);
    }
    painter->restore();
}

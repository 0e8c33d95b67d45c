/*
 * Draws a row of the coverage report: an icon, the file name, the missed count, a bar with its
 * percentage, and the missing lines. paint() reads the entry from the report model, measures the
 * missed text and gives its width to columns(), which decides what fits and returns a rectangle
 * for each part. Colours come from ink_, and the percentage picks the tone shared by icon, bar and
 * number.
 */
#include "QuelboCoverageRowDelegate.h"

#include "QuelboCoverageSurface.h"
#include "QuelboResultRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboCoverageReportModel.h"

#include <QPainter>

using RowColumns = QuelboCoverageRowDelegate::Columns;

// Columns are placed from the right edge inwards and the name takes what is left. With a missed
// text 80 wide, a row of 400 would leave the name 51, under the minimum of 80, so the missed count
// is dropped and the name gets 139. At 300 the missing lines go too, leaving 137.
RowColumns QuelboCoverageRowDelegate::columns(const QRectF &rect, qreal missedWidth)
{
    constexpr qreal inset = 9, spacing = 8, minimumName = 80;
    const qreal left = rect.left() + inset;
    const qreal nameLeft = left + 14 + spacing;
    // In a narrow dock the missed count gives way first, then the missed
    // lines, so the file's name keeps room to be read.
    const auto layOut = [&](bool missed, bool missing) {
        RowColumns columns;
        qreal right = rect.right() - inset;
        if (missing) {
            columns.missing = QRectF(right - 90, rect.top(), 90, rect.height());
            right -= 90 + spacing;
        }
        columns.percent = QRectF(right - 35, rect.top(), 35, rect.height());
        right -= 35 + spacing;
        columns.bar = QRectF(right - 64, rect.center().y() - 2, 64, 4);
        right -= 64 + spacing;
        if (missed) {
            columns.missed = QRectF(right - missedWidth, rect.top(), missedWidth, rect.height());
            right -= missedWidth + spacing;
        }
        right -= 8; // the flexible gap is at least 8 points
        columns.symbol = QRectF(left, rect.top(), 14, rect.height());
        // Clamped so that a very narrow row gives an empty name and not a negative width.
        columns.name = QRectF(nameLeft, rect.top(), std::max<qreal>(right - nameLeft, 0), rect.height());
        return columns;
    };
    for (const auto [missed, missing] : {std::pair{true, true}, std::pair{false, true}})
        if (const RowColumns columns = layOut(missed, missing); columns.name.width() >= minimumName)
            return columns;
    // The last layout is taken whatever width the name gets.
    return layOut(false, false);
}

QuelboCoverageRowDelegate::QuelboCoverageRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QSize QuelboCoverageRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight + 1};
}

void QuelboCoverageRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboResultRowPainting;
    // The cast needs the view to use the report model directly; a proxy model in between would
    // make it invalid.
    const QuelboCoverageEntry &entry = static_cast<const QuelboCoverageReportModel *>(index.model())->rowAt(index.row());
    const bool total = QuelboCoverageReportModel::isTotal(entry);
    const QColor colour = QuelboCoverageSurface::percentColour(entry.percent, ink_);
    const QFont missedFont = QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true);
    const QString missed = QString::number(entry.missed) + u'/' + QString::number(entry.statements) + QStringLiteral(" missed");
    // Measured in the font the text is drawn with, so the column fits it exactly. The this-> is
    // needed because the local variable hides the method's name.
    const RowColumns columns = this->columns(body(option), QFontMetricsF(missedFont).horizontalAdvance(missed));
    painter->save();
    paintBackground(*painter, option, ink_);
    painter->setRenderHint(QPainter::Antialiasing);
    QuelboChromePainting::drawSymbol(*painter, option.widget, columns.symbol, total ? QuelboIcon("sum") : QuelboIcon("doc.text"),
                                     colour, 12);
    drawText(*painter, columns.name, entry.name, QuelboStyle::font(QuelboTextSize::body, total ? QFont::DemiBold : QFont::Normal),
             ink_.colour(QuelboColourRole::text));
    drawText(*painter, columns.missed, missed, missedFont, ink_.colour(QuelboColourRole::faint));
    QuelboChromePainting::fillRounded(*painter, columns.bar, QuelboRadius::tight, ink_.colour(QuelboColourRole::divider));
    // Clamping keeps the fill inside its track: 50 percent fills 32 of 64 points, and anything
    // above 100 fills all 64. The printed number is not clamped.
    const qreal filled = columns.bar.width() * std::clamp<qint64>(entry.percent, 0, 100) / 100.0;
    if (filled > 0)
        QuelboChromePainting::fillRounded(*painter, QRectF(columns.bar.topLeft(), QSizeF(filled, columns.bar.height())), QuelboRadius::tight, colour);
    drawText(*painter, columns.percent, QString::number(entry.percent) + u'%', QuelboStyle::font(10, QFont::Normal, true),
             colour, Qt::AlignRight);
    drawText(*painter, columns.missing, entry.missingLines.isEmpty() ? QStringLiteral("\u2014") : entry.missingLines, missedFont,
             ink_.colour(QuelboColourRole::faint));
    painter->restore();
}

/*
 * Lays out and paints a profiler row from the texts the model supplies through its roles.
 * columns() is the one source of the horizontal layout and depends only on the rectangle it is
 * given, so a header can share it. rowHeight() measures the same two fonts and the same one-point
 * gap that paint() uses; a change to either in one place has to be made in the other, or the name
 * and location no longer fit.
 */
#include "QuelboProfilerRowDelegate.h"

#include "QuelboResultRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboProfilerStatisticsModel.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr qreal kInset = 9, kSpacing = 8, kCallsWidth = 64, kSelfWidth = 72, kCumulativeWidth = 82, kMinimumFunctionWidth = 90;
} // namespace

QuelboProfilerRowDelegate::Columns QuelboProfilerRowDelegate::columns(const QRectF &rect)
{
    // In a narrow dock the calls column gives way, so the function keeps room to be read.
    const auto layOut = [&rect](bool calls) {
        Columns c;
        // Columns are placed from the right edge inwards, and the function takes what is left. In
        // a rectangle from 0 to 400, cumulative spans 309 to 391, self 229 to 301, calls 157 to
        // 221, and the function 9 to 149.
        qreal right = rect.right() - kInset;
        c.cumulative = QRectF(right - kCumulativeWidth, rect.top(), kCumulativeWidth, rect.height());
        right -= kCumulativeWidth + kSpacing;
        c.self = QRectF(right - kSelfWidth, rect.top(), kSelfWidth, rect.height());
        right -= kSelfWidth + kSpacing;
        if (calls) {
            c.calls = QRectF(right - kCallsWidth, rect.top(), kCallsWidth, rect.height());
            right -= kCallsWidth + kSpacing;
        } else {
            c.calls = QRectF(right, rect.top(), 0, rect.height());
        }
        // A rectangle too narrow for the trailing columns gives the function a width of 0 rather
        // than a negative one.
        c.function = QRectF(rect.left() + kInset, rect.top(), std::max<qreal>(right - rect.left() - kInset, 0), rect.height());
        return c;
    };
    const Columns wide = layOut(true);
    // With calls shown the function gets the full width less 260, so calls stay from 350 points
    // on. At 340 the function would have 80; without calls it has 152.
    return wide.function.width() >= kMinimumFunctionWidth ? wide : layOut(false);
}

int QuelboProfilerRowDelegate::rowHeight()
{
    const qreal lines = QFontMetricsF(QuelboStyle::font(QuelboTextSize::body, QFont::Medium)).height() + 1
                        + QFontMetricsF(QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true)).height();
    // Font heights of 16 and 13 make 30 with the gap, hence a row of 34; smaller fonts stop at 29.
    return std::max(29, int(std::ceil(lines)) + 4);
}

QuelboProfilerRowDelegate::QuelboProfilerRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QSize QuelboProfilerRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The extra point makes room for the hairline under the row.
    return {option.rect.width(), rowHeight() + 1};
}

void QuelboProfilerRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboResultRowPainting;
    const QRectF rect = body(option);
    const Columns c = columns(rect);
    painter->save();
    paintBackground(*painter, option, ink_);
    // The name over its location, the pair centred in the row.
    const QFont nameFont = QuelboStyle::font(QuelboTextSize::body, QFont::Medium);
    const QFont locationFont = QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true);
    const qreal nameHeight = QFontMetricsF(nameFont).height(), locationHeight = QFontMetricsF(locationFont).height();
    // In a body 34 high, a pair of 16 + 1 + 13 leaves 4 points, so the name starts 2 below the
    // top.
    const qreal top = rect.top() + (rect.height() - (nameHeight + 1 + locationHeight)) / 2;
    drawText(*painter, QRectF(c.function.left(), top, c.function.width(), nameHeight), index.data(Qt::DisplayRole).toString(),
             nameFont, ink_.colour(QuelboColourRole::text), Qt::AlignLeft, Qt::ElideRight);
    drawText(*painter, QRectF(c.function.left(), top + nameHeight + 1, c.function.width(), locationHeight),
             index.data(QuelboProfilerStatisticsModel::LocationRole).toString(), locationFont, ink_.colour(QuelboColourRole::faint));
    const QFont numbers = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    const QColor colour = ink_.colour(QuelboColourRole::muted);
    drawText(*painter, c.calls, index.data(QuelboProfilerStatisticsModel::CallsRole).toString(), numbers, colour, Qt::AlignRight);
    drawText(*painter, c.self, index.data(QuelboProfilerStatisticsModel::SelfTimeRole).toString(), numbers, colour, Qt::AlignRight);
    drawText(*painter, c.cumulative, index.data(QuelboProfilerStatisticsModel::CumulativeTimeRole).toString(), numbers, colour,
             Qt::AlignRight);
    paintRule(*painter, option, ink_);
    painter->restore();
}

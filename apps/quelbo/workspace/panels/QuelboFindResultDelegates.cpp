#include "QuelboFindResultDelegates.h"

#include "QuelboFileSymbolName.h"
#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboFindResultsModel.h"

#include <QFileInfo>
#include <QPainter>

namespace {

const QuelboFindResultsModel &resultsOf(const QModelIndex &index) { return *static_cast<const QuelboFindResultsModel *>(index.model()); }

QRectF rowBox(const QStyleOptionViewItem &option) { return QRectF(option.rect).adjusted(5, 0, -5, 0); }

} // namespace

void QuelboFindNoteDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboPanelRowPainting;
    const QRectF box = rowBox(option);
    const qreal cy = box.center().y();
    painter->save();
    paintSymbol(*painter, option.widget, QRectF(box.left() + 6, cy - 6, 12, 12), QuelboIcon("magnifyingglass"), ink().secondaryText(), 10);
    paintText(*painter, QRectF(box.left() + 23, box.top(), box.width() - 29, box.height()), resultsOf(index).rowAt(index.row()).text,
              QuelboStyle::font(QuelboTextSize::body), ink().secondaryText());
    painter->restore();
}

void QuelboFindFileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboPanelRowPainting;
    const QuelboFindResultsModel &results = resultsOf(index);
    const QuelboFindRow &row = results.rowAt(index.row());
    const QuelboFindFile &file = results.report().files[row.file];
    const QRectF box = rowBox(option);
    const qreal cy = box.center().y();
    painter->save();
    const bool selected = paintBackground(*painter, box, option);
    qreal x = box.left() + 6;
    paintSymbol(*painter, option.widget, QRectF(x, cy - 5, 10, 10), row.collapsed ? QuelboIcon("chevron.right") : QuelboIcon("chevron.down"),
                ink().tertiaryText(), 8, true);
    x += 15;
    const bool python = QFileInfo(file.url.path()).suffix().toLower() == QStringLiteral("py");
    paintSymbol(*painter, option.widget, QRectF(x, cy - 6.5, 13, 13), fileSymbolName(file.url),
                python ? QuelboChromeColors::withOpacity(ink().palette.gold, 0.8) : ink().secondaryText(), 11);
    x += 18;
    const QString count = QString::number(file.matches.size());
    const QFont countFont = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    const qreal countWidth = textWidth(count, countFont) + 1;
    paintText(*painter, QRectF(box.right() - 6 - countWidth, box.top(), countWidth, box.height()), count, countFont, ink().tertiaryText(),
              Qt::ElideNone);
    paintText(*painter, QRectF(x, box.top(), box.right() - 6 - countWidth - 4 - x, box.height()), file.name,
              QuelboStyle::font(QuelboTextSize::body, QFont::Medium), selected ? strongText(ink()) : ink().primaryText(), Qt::ElideMiddle);
    painter->restore();
}

void QuelboFindMatchDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboPanelRowPainting;
    const QuelboFindResultsModel &results = resultsOf(index);
    const QuelboFindRow &row = results.rowAt(index.row());
    const QuelboFindMatch &match = results.report().files[row.file].matches[row.match];
    const QRectF box = rowBox(option);
    painter->save();
    const bool selected = paintBackground(*painter, box, option);
    const QFont mono = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    const QString lineText = QString::number(match.line);
    const qreal lineWidth = textWidth(lineText, mono) + 1;
    paintText(*painter, QRectF(box.right() - 6 - lineWidth, box.top(), lineWidth, box.height()), lineText, mono, ink().tertiaryText(),
              Qt::ElideNone);
    // The snippet with every occurrence of the query in the accent colour, bold.
    const QColor base = selected ? strongText(ink()) : ink().primaryText();
    QFont bold = mono;
    bold.setBold(true);
    const QString &query = row.query;
    qreal x = box.left() + 6 + 18;
    const qreal right = box.right() - 6 - lineWidth - 4;
    QStringView rest(match.snippet);
    while (!rest.isEmpty() && x < right) {
        const qsizetype at = query.isEmpty() ? -1 : rest.indexOf(query, 0, Qt::CaseInsensitive);
        const QStringView plain = at < 0 ? rest : rest.left(at);
        if (!plain.isEmpty())
            x += paintText(*painter, QRectF(x, box.top(), right - x, box.height()), plain.toString(), mono, base);
        if (at < 0)
            break;
        x += paintText(*painter, QRectF(x, box.top(), right - x, box.height()), rest.mid(at, query.size()).toString(), bold, ink().palette.gold);
        rest = rest.mid(at + query.size());
    }
    painter->restore();
}

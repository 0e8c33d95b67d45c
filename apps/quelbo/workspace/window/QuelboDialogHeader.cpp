/*
 * Lays out an icon beside a title and a muted second line, and returns the row without installing
 * it anywhere. The labels belong to the owner and go with it, while the returned layout has no
 * parent until the caller adds it to one.
 */
#include "QuelboDialogHeader.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace QuelboDialogHeader {

QHBoxLayout *make(QWidget *owner, const char *symbolName, const QString &titleText, const QString &subtitleText,
                  const QuelboChromeColors &ink)
{
    auto *header = new QHBoxLayout;
    header->setSpacing(QuelboSpacing::medium);
    auto *symbol = new QLabel(owner);
    const qreal ratio = owner->devicePixelRatioF();
    // The image is rendered in device pixels and then tagged with the ratio, so it keeps its
    // logical size: at a ratio of 2 it has 56 pixels and still covers 28 points.
    QPixmap pixmap = QPixmap::fromImage(QuelboIcons::render(QuelboIcon(symbolName), ink.colour(QuelboColourRole::highlight), int(symbolSize * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    symbol->setPixmap(pixmap);
    header->addWidget(symbol, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(QuelboSpacing::tight);
    auto *title = new QLabel(titleText, owner);
    title->setFont(QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold));
    titles->addWidget(title);
    auto *subtitle = new QLabel(subtitleText, owner);
    QPalette dim = subtitle->palette();
    dim.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::muted));
    subtitle->setPalette(dim);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    return header;
}

} // namespace QuelboDialogHeader

#include "QuelboLocalBar.h"

#include "QuelboChromePainting.h"
#include "apps/quelbo/foundation/QuelboStyle.h"

#include <QHBoxLayout>
#include <QPainter>

QuelboLocalBar::QuelboLocalBar(const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
    , ink_(ink)
{
    setFixedHeight(27);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(QuelboSpacing::small, 0, QuelboSpacing::small, 0);
    row_->setSpacing(QuelboSpacing::narrow);
    row_->addStretch(1);
}

void QuelboLocalBar::addWidget(QWidget *control)
{
    // Controls go before the closing stretch, so they sit on the left.
    row_->insertWidget(row_->count() - 1, control, 0, Qt::AlignVCenter);
}

void QuelboLocalBar::setColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    update();
}

void QuelboLocalBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QuelboChromePainting::drawBottomRule(painter, QRectF(rect()), ink_.hairline());
}

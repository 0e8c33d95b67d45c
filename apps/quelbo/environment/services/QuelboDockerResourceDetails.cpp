#include "QuelboDockerResourceDetails.h"

#include "QuelboDockerDetailCard.h"

#include "apps/quelbo/foundation/QuelboIcons.h"

#include <QLabel>
#include <QVBoxLayout>

QuelboDockerResourceDetails::QuelboDockerResourceDetails(const QuelboDockerRules::ResourceCard &card, const QuelboChromeColors &ink,
                                                         QWidget *parent)
    : QWidget(parent)
    , card_(card)
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(14);

    const QuelboDockerDetailHeading heading = makeDockerDetailHeading(
        content, QuelboIcons::pixmap(card.symbol, ink.palette.blue, 22, devicePixelRatioF()), card.title, card.subtitle,
        ink.secondaryText(), ink);
    title_ = heading.title;
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    subtitle_ = heading.subtitle;
    heading.row->addStretch(1);
    stack->addLayout(heading.row);

    detailCard_ = new QuelboDockerDetailCard(card.rows, ink, content);
    stack->addWidget(detailCard_);
    stack->addStretch(1);

    fillDockerDetailsPage(this, content);
}

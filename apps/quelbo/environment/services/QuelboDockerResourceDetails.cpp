/*
 * Builds a static page from one ResourceCard: the heading first, then the card of rows, all within
 * the constructor. Nothing here updates the page later, so QuelboDockerSection makes a new one
 * when the record or the colours change.
 */
#include "QuelboDockerResourceDetails.h"

#include "QuelboDockerDetailCard.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QLabel>
#include <QVBoxLayout>

QuelboDockerResourceDetails::QuelboDockerResourceDetails(const QuelboDockerRules::ResourceCard &card, const QuelboChromeColors &ink,
                                                         QWidget *parent)
    : QWidget(parent)
    , card_(card)
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider);
    stack->setSpacing(QuelboSpacing::wider);

    const QuelboDockerDetailHeading heading = makeDockerDetailHeading(
        content, QuelboIcons::pixmap(card.symbol, ink.colour(QuelboColourRole::accent), 22, devicePixelRatioF()), card.title, card.subtitle,
        ink.colour(QuelboColourRole::muted), ink);
    title_ = heading.title;
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    subtitle_ = heading.subtitle;
    stack->addLayout(heading.row);

    detailCard_ = new QuelboDockerDetailCard(card.rows, ink, content);
    stack->addWidget(detailCard_);
    // The stretch takes up the spare height, so a short card stays right under the heading.
    stack->addStretch(1);

    fillDockerDetailsPage(this, content);
}

#pragma once

#include "apps/quelbo/environment/services/model/QuelboDockerRules.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QLabel;
class QuelboDockerDetailCard;

// The details of an image, a network or a volume: a header with the
// record's symbol, title and subtitle, and its labelled values in a card,
// in a scroll view. The record's card comes from QuelboDockerRules
// (imageCard, networkCard, volumeCard).
class QuelboDockerResourceDetails : public QWidget {
    Q_OBJECT
public:
    QuelboDockerResourceDetails(const QuelboDockerRules::ResourceCard &card, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    const QuelboDockerRules::ResourceCard &card() const { return card_; }
    QLabel *titleLabel() const { return title_; }
    QLabel *subtitleLabel() const { return subtitle_; }
    QuelboDockerDetailCard *detailCard() const { return detailCard_; }

private:
    QuelboDockerRules::ResourceCard card_;
    QLabel *title_;
    QLabel *subtitle_;
    QuelboDockerDetailCard *detailCard_;
};

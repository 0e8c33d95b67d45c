#include "QuelboResultsHeader.h"

#include "QuelboDockStyle.h"

#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

QuelboResultsHeader::QuelboResultsHeader(const QuelboChromeColors &ink, const QString &resultsTitle,
                                         std::function<void(bool showOutput)> select, QWidget *parent)
    : QuelboLocalBar(ink, parent)
    , ink_(ink)
{
    resultsTab_ = new QuelboUnderlineTabButton(resultsTitle, QStringLiteral("0"), true, ink, [select] { select(false); }, this);
    outputTab_ = new QuelboUnderlineTabButton(QStringLiteral("Raw output"), std::nullopt, false, ink, [select] { select(true); },
                                              this);
    addWidget(resultsTab_);
    addWidget(outputTab_);
    auto *gap = new QWidget(this);
    gap->setMinimumWidth(8);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(gap);
    // The gap, not the bar's closing stretch, takes the spare width, so the
    // summary and buttons sit at the trailing edge.
    auto *row = static_cast<QBoxLayout *>(layout());
    row->setStretch(row->count() - 1, 0);
    row->setStretchFactor(gap, 1);
}

void QuelboResultsHeader::setShowOutput(bool showOutput)
{
    resultsTab_->setSelected(!showOutput);
    outputTab_->setSelected(showOutput);
}

void QuelboResultsHeader::setBadge(const QString &badge) { resultsTab_->setBadge(badge); }

void QuelboResultsHeader::applyColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    setColors(ink);
    resultsTab_->setColors(ink);
    outputTab_->setColors(ink);
}

QLabel *QuelboResultsHeader::addSummary()
{
    auto *label = QuelboDockStyle::label(QString(), QuelboChromePainting::font(10.5), ink_.secondaryText(), this);
    addWidget(label);
    return label;
}

QPushButton *QuelboResultsHeader::addButton(const QString &title, bool prominent)
{
    auto *button = new QPushButton(title, this);
    button->setDefault(prominent);
    button->setFont(QuelboChromePainting::font(10.5));
    button->setFixedHeight(20);
    addWidget(button);
    return button;
}

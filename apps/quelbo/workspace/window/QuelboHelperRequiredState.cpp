/*
 * Keeps one scroll area for the life of the view and swaps its content between a busy row and a
 * set-up card. A change in the Helper status model leads to refresh(), which compares the checking
 * flag and the colours with those last built and calls rebuild() only on a difference. rebuild()
 * makes a whole new content widget and passes it to showContent(), so no label or card is updated
 * in place.
 */
#include "QuelboHelperRequiredState.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceRecoveryModel.h"

#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCard.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

QuelboHelperRequiredState::QuelboHelperRequiredState(Models models, const QString &feature, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , feature_(feature)
    , models_(std::move(models))
{
    refreshOn(models_.helper, &QuelboHelperStatusModel::changed);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll_);
    // The first build ends in showContent(), which uses scroll_, so the scroll area has to exist
    // by now.
    refreshNow();
}

// Defined here because the header only declares the recovery model, and the unique_ptr in models_
// needs the full type to delete it.
QuelboHelperRequiredState::~QuelboHelperRequiredState() = default;

QString QuelboHelperRequiredState::explanation(const QString &feature)
{
    return feature + QStringLiteral(" runs project tools through Quelbo Helper.");
}

void QuelboHelperRequiredState::refresh()
{
    const bool checking = !models_.helper.state().helperStatusChecked;
    // built_ forces the first build: if the status is already read, checking is false and equals
    // the initial checking_. Later status changes that leave the flag and colours alone keep the
    // card as it is.
    if (built_ && checking == checking_ && builtInk_ == ink())
        return;
    checking_ = checking;
    builtInk_ = ink();
    built_ = true;
    rebuild();
}

void QuelboHelperRequiredState::rebuild()
{
    // The scroll area deletes the content it held when given the new one.
    content_ = new QWidget;
    auto *column = new QVBoxLayout(content_);
    QPalette colours = content_->palette();
    colours.setColor(QPalette::WindowText, ink().colour(QuelboColourRole::muted));
    if (checking_) {
        column->setContentsMargins(0, 0, 0, 0);
        auto *row = new QHBoxLayout;
        column->addLayout(row);
        column->addStretch(1);
        row->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider);
        row->setSpacing(QuelboSpacing::regular);
        auto *spinner = new QProgressBar(content_);
        // An empty range turns the bar into a moving busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setFixedSize(QuelboControlSize::busyBar, QuelboControlSize::bar);
        spinner->setTextVisible(false);
        row->addWidget(spinner, 0, Qt::AlignVCenter);
        auto *label = new QLabel(QStringLiteral("Checking Quelbo Helper\u2026"), content_);
        label->setFont(QuelboStyle::font(QuelboTextSize::body));
        label->setPalette(colours);
        row->addWidget(label, 0, Qt::AlignVCenter);
        row->addStretch(1);
        showContent(content_);
        return;
    }
    column->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
    column->setSpacing(QuelboSpacing::regular);
    auto *label = new QLabel(explanation(feature_), content_);
    label->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    label->setPalette(colours);
    label->setWordWrap(true);
    column->addWidget(label);
    // The card borrows the recovery model; models_ keeps owning it, so it outlives the cards that
    // rebuilds replace.
    column->addWidget(new QuelboRecoveryCard(models_.recovery.get(), ink(), QuelboProjectNeed::helper(feature_), std::nullopt, {}, content_));
    column->addStretch(1);
    showContent(content_);
}

void QuelboHelperRequiredState::showContent(QWidget *content)
{
    // setWidget() switches the content's background filling on, so it can only be switched off
    // afterwards.
    scroll_->setWidget(content);
    content->setAutoFillBackground(false);
}

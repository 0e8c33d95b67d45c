#include "QuelboResultsPages.h"

#include "QuelboDockStyle.h"
#include "QuelboEmptyStateSlot.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCard.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

QuelboResultsPages::QuelboResultsPages(QuelboRecoveryCardModel &recovery, const QuelboChromeColors &ink, const QString &runningText,
                                       const QString &needTitle, QWidget *parent)
    : QWidget(parent)
    , recovery_(recovery)
    , ink_(ink)
{
    stack_ = new QStackedLayout(this);

    runningPage_ = new QWidget(this);
    auto *running = new QVBoxLayout(runningPage_);
    running->addStretch(1);
    auto *progress = new QProgressBar(runningPage_);
    progress->setRange(0, 0);
    progress->setMaximumWidth(QuelboControlSize::loadingBar);
    progress->setFixedHeight(QuelboControlSize::bar);
    progress->setTextVisible(false);
    running->addWidget(progress, 0, Qt::AlignHCenter);
    runningLabel_ = QuelboDockStyle::label(runningText, QuelboStyle::font(QuelboTextSize::footnote), ink.colour(QuelboColourRole::muted), runningPage_);
    running->addWidget(runningLabel_, 0, Qt::AlignHCenter);
    running->addStretch(1);
    stack_->addWidget(runningPage_);

    // A large output is one read-only plain text, laid out only where it shows.
    output_ = new QPlainTextEdit(this);
    output_->setReadOnly(true);
    output_->setUndoRedoEnabled(false);
    output_->setLineWrapMode(QPlainTextEdit::NoWrap);
    output_->setFont(QuelboDockStyle::surfaceFont());
    output_->document()->setDocumentMargin(9);
    stack_->addWidget(output_);

    empty_ = new QuelboEmptyStateSlot(this);
    stack_->addWidget(empty_);

    // A short results area still shows the whole card: the page scrolls
    // instead of squeezing the card's wrapped message.
    needScroll_ = new QScrollArea(this);
    needScroll_->setWidgetResizable(true);
    needScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    needPage_ = new QWidget(needScroll_);
    needPage_->setAutoFillBackground(false);
    needLayout_ = new QVBoxLayout(needPage_);
    needLayout_->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
    needLayout_->setSpacing(QuelboSpacing::medium);
    needTitle_ = QuelboDockStyle::label(needTitle, QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold), ink.colour(QuelboColourRole::text), needPage_);
    needLayout_->addWidget(needTitle_);
    needLayout_->addStretch(1);
    needScroll_->setWidget(needPage_);
    stack_->addWidget(needScroll_);
    applyColors(ink);
}

QuelboResultsPages::~QuelboResultsPages() = default;

void QuelboResultsPages::addPage(QWidget *page) { stack_->addWidget(page); }

void QuelboResultsPages::showPage(QWidget *page) { stack_->setCurrentWidget(page); }

QuelboActionEmptyState *QuelboResultsPages::emptyState() const { return empty_->emptyState(); }

QWidget *QuelboResultsPages::currentPage() const { return stack_->currentWidget(); }

void QuelboResultsPages::showRunning() { stack_->setCurrentWidget(runningPage_); }

void QuelboResultsPages::showOutput(const QString &text)
{
    const QString shown = text.isEmpty() ? QStringLiteral("No output.") : text;
    if (shown != shownOutput_) {
        shownOutput_ = shown;
        output_->setPlainText(shown);
    }
    stack_->setCurrentWidget(output_);
}

void QuelboResultsPages::showEmpty(const QString &message, const QString &actionTitle, std::function<void()> action,
                                   const std::optional<QString> &footnote)
{
    empty_->setContent(ink_, message, {QuelboActionEmptyState::Action(actionTitle, std::nullopt, std::move(action))}, footnote);
    stack_->setCurrentWidget(empty_);
}

void QuelboResultsPages::showNeed(const QuelboProjectNeed &need)
{
    if (shownNeed_ != need || !card_) {
        shownNeed_ = need;
        if (card_)
            card_->deleteLater();
        card_ = new QuelboRecoveryCard(&recovery_, ink_, need, std::nullopt, {}, needPage_);
        needLayout_->insertWidget(1, card_);
    }
    stack_->setCurrentWidget(needScroll_);
}

void QuelboResultsPages::applyColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    QuelboDockStyle::styleTextArea(output_, ink);
    QuelboDockStyle::styleTextArea(needScroll_, ink);
    QuelboDockStyle::setTextColour(runningLabel_, ink.colour(QuelboColourRole::muted));
    QuelboDockStyle::setTextColour(needTitle_, ink.colour(QuelboColourRole::text));
    empty_->setColors(ink);
    if (card_)
        card_->setColors(ink);
}

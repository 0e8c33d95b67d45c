/*
 * Shows one chat message as a tile: a header line, one body widget, then notices, a failure line
 * and a retry button that stay hidden until the content calls for them. The constructor builds all
 * but the body; setContent compares new content with the stored copy, updates the widgets and
 * picks a Markdown view or a plain label for the body, so at most one of the two exists. setColors
 * stores new colours and runs setContent again, since some colours depend on the content.
 * paintEvent draws the tile and the focus ring from the stored role and flags.
 */
#include "QuelboAssistantTranscriptRow.h"

#include "apps/quelbo/assistant/model/QuelboAssistantChatContent.h"
#include "QuelboAssistantMarkdownView.h"

#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalCommand.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int padding = 7;
constexpr qreal cornerRadius = QuelboRadius::control;

// QLabel draws its text in WindowText; the two highlight roles colour the selection in labels
// whose text can be selected. Starting from the label's own palette leaves its other roles as they
// were.
void setTextColour(QLabel *label, const QColor &colour, const QuelboChromeColors &ink)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Highlight, ink.colour(QuelboColourRole::textSelection));
    palette.setColor(QPalette::HighlightedText, ink.colour(QuelboColourRole::text));
    label->setPalette(palette);
}

} // namespace

QuelboAssistantTranscriptRow::QuelboAssistantTranscriptRow(const QuelboChromeColors &ink, std::function<void()> copy,
                                                           std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
    , ink_(ink)
{
    setObjectName(QStringLiteral("transcriptRow"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(QuelboSpacing::tight);

    auto *header = new QHBoxLayout;
    header->setSpacing(QuelboSpacing::small);
    roleLabel_ = new QLabel(this);
    roleLabel_->setObjectName(QStringLiteral("roleLabel"));
    roleLabel_->setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::DemiBold));
    header->addWidget(roleLabel_);
    stoppedTag_ = new QLabel(QStringLiteral("Stopped"), this);
    stoppedTag_->setObjectName(QStringLiteral("stoppedTag"));
    stoppedTag_->setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::Medium));
    stoppedTag_->setToolTip(QStringLiteral("Generation was stopped; the answer may be incomplete"));
    stoppedTag_->hide();
    header->addWidget(stoppedTag_);
    header->addStretch(1);
    copyButton_ = new QuelboWindowIconButton(QuelboIcon("doc.on.doc"), QSize(16, 16), 9.5, ink_, std::move(copy), this);
    copyButton_->setObjectName(QStringLiteral("copyResponse"));
    copyButton_->hide();
    header->addWidget(copyButton_);
    // The header keeps one height whether or not the copy button shows.
    roleLabel_->setMinimumHeight(roleLabel_->fontMetrics().height());
    column_->addLayout(header);
    // The body goes between the header and the notices.
    notices_ = new QLabel(this);
    notices_->setObjectName(QStringLiteral("rowNotices"));
    notices_->setTextFormat(Qt::PlainText);
    notices_->setWordWrap(true);
    notices_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium));
    notices_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    notices_->hide();
    column_->addWidget(notices_);
    failure_ = new QLabel(this);
    failure_->setObjectName(QStringLiteral("rowFailure"));
    failure_->setTextFormat(Qt::PlainText);
    failure_->setWordWrap(true);
    failure_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium));
    failure_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    failure_->hide();
    column_->addWidget(failure_);
    retry_ = new QuelboLocalCommand(QStringLiteral("Retry"), QuelboIcon("arrow.clockwise"), ink_, true, std::nullopt,
                                    std::move(retry), this);
    retry_->setObjectName(QStringLiteral("rowRetry"));
    retry_->setToolTip(QStringLiteral("Send the request again"));
    retry_->hide();
    column_->addWidget(retry_, 0, Qt::AlignLeft);
    // Must come after the widgets are made, as it reaches through their pointers. plain_ is still
    // null here, which it checks.
    applyColors();
}

void QuelboAssistantTranscriptRow::setContent(const Content &content)
{
    // shown_ tells a row that has had no content from one whose content equals the defaults.
    // Without it a first, empty user message would pass for unchanged and the role label would
    // stay blank.
    if (shown_ && content == content_)
        return;
    const bool firstShowing = !shown_;
    shown_ = true;
    const Content old = content_;
    // Stored before the widgets are updated because applyColors reads content_, while old keeps
    // the values to compare against.
    content_ = content;
    using namespace QuelboAssistantChatContent;
    if (firstShowing || old.role != content.role) {
        roleLabel_->setText(QuelboAssistantChatContent::roleLabel(content.role));
        // The role also picks the tile's fill, so the whole row is repainted.
        update();
    }
    stoppedTag_->setVisible(content.wasStopped);
    copyButton_->setVisible(offersCopy(content.role, content.text));
    copyButton_->setSymbol(content.copied ? QuelboIcon("checkmark") : QuelboIcon("doc.on.doc"));
    copyButton_->setColour(content.copied ? ink_.colour(QuelboColourRole::success) : ink_.colour(QuelboColourRole::faint));
    copyButton_->setHelp(content.copied ? QStringLiteral("Response copied") : QStringLiteral("Copy response"));

    notices_->setText(content.notices.join(QLatin1Char('\n')));
    notices_->setVisible(!content.notices.isEmpty());
    const bool showsFailure = !content.failure.isEmpty() && !content.isOwnText;
    failure_->setText(content.failure);
    failure_->setVisible(showsFailure);
    retry_->setVisible(content.offersRetry);
    // Runs before the body is chosen: it recolours a plain label kept from the last content, while
    // a label made below sets its own colour.
    if (firstShowing || old.isOwnText != content.isOwnText)
        applyColors();

    const Body body = rowBody(content.role, content.text, content.wasStopped, content.isBeingGenerated,
                              content.hasPendingEdits, content.isOwnText);
    if (body.markdown) {
        if (plain_) {
            // Deleting the widget also takes it out of the layout. The pointer is cleared because
            // applyColors and the next call test it for null.
            delete plain_;
            plain_ = nullptr;
        }
        if (!markdown_) {
            markdown_ = new QuelboAssistantMarkdownView(body.text, ink_, this);
            // Inserting at the index of the notices puts the body just above them, even while they
            // are hidden: with the header at 0 and the notices at 1, the body takes 1 and the
            // notices move to 2.
            column_->insertWidget(column_->indexOf(notices_), markdown_);
        } else {
            // A reply whose text changes keeps its view and gets the new text, so no widget is
            // rebuilt.
            markdown_->setMarkdown(body.text);
        }
        return;
    }
    if (markdown_) {
        delete markdown_;
        markdown_ = nullptr;
    }
    if (!plain_) {
        plain_ = new QLabel(this);
        plain_->setObjectName(QStringLiteral("plainBody"));
        plain_->setTextFormat(Qt::PlainText);
        plain_->setWordWrap(true);
        plain_->setFont(QuelboStyle::font(QuelboTextSize::body));
        plain_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        plain_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTextColour(plain_, content.isOwnText ? ink_.colour(QuelboColourRole::warning) : ink_.colour(QuelboColourRole::text), ink_);
        column_->insertWidget(column_->indexOf(notices_), plain_);
    }
    plain_->setText(body.text);
}

void QuelboAssistantTranscriptRow::setColors(const QuelboChromeColors &ink)
{
    if (ink == ink_)
        return;
    ink_ = ink;
    applyColors();
    copyButton_->setColors(ink_);
    if (markdown_)
        markdown_->setColors(ink_);
    retry_->setColors(ink_);
    const Content content = content_;
    // Clearing shown_ gets the same content past the equality check, so the copy button's symbol
    // colour, which setContent picks, is taken from the new colours.
    shown_ = false;
    setContent(content);
    update();
}

void QuelboAssistantTranscriptRow::applyColors()
{
    setTextColour(roleLabel_, ink_.colour(QuelboColourRole::faint), ink_);
    setTextColour(stoppedTag_, ink_.colour(QuelboColourRole::muted), ink_);
    setTextColour(notices_, ink_.colour(QuelboColourRole::warning), ink_);
    setTextColour(failure_, ink_.colour(QuelboColourRole::warning), ink_);
    if (plain_)
        setTextColour(plain_, content_.isOwnText ? ink_.colour(QuelboColourRole::warning) : ink_.colour(QuelboColourRole::text), ink_);
    copyButton_->setFill(ink_.colour(QuelboColourRole::hover));
}

void QuelboAssistantTranscriptRow::setCurrent(bool current, bool focused)
{
    // The ring needs both flags, so a current row without focus looks like the others; an
    // unchanged pair costs no repaint.
    if (current == current_ && focused == focused_)
        return;
    current_ = current;
    focused_ = focused;
    update();
}

void QuelboAssistantTranscriptRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill =
        content_.role == Role::user ? QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.2) : ink_.colour(QuelboColourRole::hover);
    QuelboChromePainting::fillRounded(painter, QRectF(rect()), cornerRadius, fill);
    if (current_ && focused_) {
        painter.setPen(QPen(QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.7), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1-wide pen inside the widget: on a row 100 wide the
        // line's centre runs from 0.5 to 99.5, so it covers 0 to 1 and 99 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    }
}

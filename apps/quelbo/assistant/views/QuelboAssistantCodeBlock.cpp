/*
 * Shows a piece of code in a selectable label inside a sideways scroll view, with a copy button at
 * the top right. The code itself is kept apart from the label's text, and copying takes it from
 * there. Text changes go through the label and then refit the block's height. The copied state
 * drives the button's symbol, colour and help text together, and a timer takes it back.
 */
#include "QuelboAssistantCodeBlock.h"

#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

constexpr qreal cornerRadius = QuelboRadius::control;
constexpr int padding = 7;

QString copyHelp(bool copied) { return copied ? QStringLiteral("Code copied") : QStringLiteral("Copy code"); }

} // namespace

QuelboAssistantCodeBlock::QuelboAssistantCodeBlock(const QString &code, const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
    , code_(code)
    , ink_(ink)
{
    setObjectName(QStringLiteral("codeBlock"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::narrow, QuelboSpacing::hairline);
    row->setSpacing(0);

    // The label gets the drawn form, which for empty code is one space; code_ keeps the empty
    // string.
    label_ = new QLabel(shownText(code_));
    label_->setObjectName(QStringLiteral("codeText"));
    label_->setTextFormat(Qt::PlainText);
    // Without wrapping the label's height depends on its lines and font and not on the width,
    // which is why fitHeight() need not run on a resize.
    label_->setWordWrap(false);
    label_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true));
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Room below the last line for the sideways scroll indicator.
    label_->setContentsMargins(padding - QuelboSpacing::hairline, padding - QuelboSpacing::hairline, padding, padding + QuelboSpacing::tight);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setCursor(Qt::IBeamCursor);
    scroll_ = new QuelboThemedScrollView(Qt::Horizontal, label_, this);
    scroll_->setObjectName(QStringLiteral("codeScroll"));
    // The scroll area lies on the block's own background.
    scroll_->setAutoFillBackground(false);
    row->addWidget(scroll_, 1);

    copyButton_ = new QuelboWindowIconButton(QuelboIcon("doc.on.doc"), QSize(20, 18), 10, ink_, [this] { copy(); }, this);
    copyButton_->setObjectName(QStringLiteral("copyCode"));
    row->addWidget(copyButton_, 0, Qt::AlignTop);
    row->setAlignment(copyButton_, Qt::AlignTop);
    // The label and the button must both exist by now, as setColors() and showCopied() reach into
    // them. The height comes last, once text, font and margins are set.
    setColors(ink_);
    showCopied(false);
    fitHeight();
}

QString QuelboAssistantCodeBlock::shownText(const QString &code) { return code.isEmpty() ? QStringLiteral(" ") : code; }

void QuelboAssistantCodeBlock::setCode(const QString &code)
{
    if (code == code_)
        return;
    code_ = code;
    label_->setText(shownText(code_));
    fitHeight();
}

// Only sideways scrolling: the block is as tall as its lines.
void QuelboAssistantCodeBlock::fitHeight()
{
    // The label's hint includes its contents margins, so the room kept for the scroll indicator is
    // part of the fixed height.
    scroll_->setFixedHeight(label_->sizeHint().height());
}

void QuelboAssistantCodeBlock::setColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, ink_.colour(QuelboColourRole::text));
    palette.setColor(QPalette::Highlight, ink_.colour(QuelboColourRole::textSelection));
    palette.setColor(QPalette::HighlightedText, ink_.colour(QuelboColourRole::text));
    label_->setPalette(palette);
    copyButton_->setColors(ink_);
    // The button's colour is picked from ink_ for the current state, so it is applied again; a
    // checkmark on show stays a checkmark.
    showCopied(copied_);
    update();
}

void QuelboAssistantCodeBlock::copy()
{
    // The stored code is copied whole, whatever is selected in the label; an empty block puts an
    // empty string on the clipboard, not the drawn space.
    QGuiApplication::clipboard()->setText(code_);
    showCopied(true);
    // A later copy keeps its checkmark for its own full time.
    const int copy = ++copies_;
    // Copies at 0 and 1000 ms start two timers. The first ends at 1500 ms holding 1 while copies_
    // is 2, so it does nothing; the second ends at 2500 ms and restores the button. Passing this
    // as the context drops the call if the block is deleted first.
    QTimer::singleShot(copiedMilliseconds, this, [this, copy] {
        if (copy == copies_)
            showCopied(false);
    });
}

void QuelboAssistantCodeBlock::showCopied(bool copied)
{
    copied_ = copied;
    copyButton_->setSymbol(copied ? QuelboIcon("checkmark") : QuelboIcon("doc.on.doc"));
    copyButton_->setColour(copied ? ink_.colour(QuelboColourRole::success) : ink_.colour(QuelboColourRole::faint));
    copyButton_->setHelp(copyHelp(copied));
}

void QuelboAssistantCodeBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-unit inset puts the middle of the one-unit pen on pixel centres, so the outline is
    // crisp and stays inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(shape, ink_.colour(QuelboColourRole::panel));
    painter.setPen(QPen(ink_.colour(QuelboColourRole::hairline), 1));
    painter.drawPath(shape);
}

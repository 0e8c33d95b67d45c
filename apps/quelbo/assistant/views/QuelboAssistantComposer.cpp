/*
 * Lays out a growing text field above a row with a file name and either Send or Stop, and turns
 * keys and clicks into signals. Text travels both ways: edits go out through promptEdited, and
 * setPrompt() puts text in without reporting it back. The field's height follows its wrapped
 * lines, so text changes, layout changes and resizes all end in fitField(). The field is
 * transparent, and the composer paints the rounded panel behind it.
 */
#include "QuelboAssistantComposer.h"

#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal fieldRadius = QuelboRadius::panel;
constexpr int fieldHorizontalPadding = 9;
constexpr int fieldVerticalPadding = 5;
// A floor for fieldHeight(), so that a small font does not give a cramped field.
constexpr int leastFieldHeight = 27;
constexpr qreal buttonRadius = QuelboRadius::row;

// Send and Stop: a short title (and for Stop a symbol) on a rounded tile.
class PillButton : public QuelboChromeButton {
public:
    PillButton(const QString &title, const QString &symbol, const QuelboChromeColors &ink, QWidget *parent)
        : QuelboChromeButton(ink, {}, parent)
        , title_(title)
        , symbol_(symbol)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The tile's colour; none: the faint white of the chrome.
    std::function<QColor(const PillButton &)> fill;

    QSize sizeHint() const override
    {
        // The 20 is the 10 of padding on both sides, and a symbol adds its 10 plus a gap of 4.
        // paintEvent() uses the same numbers, so the two must change together or the title is cut
        // or off balance.
        const QFontMetricsF metrics(font());
        qreal width = 20 + metrics.horizontalAdvance(title_);
        if (!symbol_.isEmpty())
            width += 10 + 4;
        return QSize(int(std::ceil(width)), int(std::ceil(metrics.height() + 6)));
    }
    // With the minimum equal to the hint, a narrow row takes its space from the file name instead
    // of cutting the button's title.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The fill is worked out at each paint and is handed the button, so it follows the current
        // ink and enabled state without being set again.
        QuelboChromePainting::fillRounded(painter, QRectF(rect()), buttonRadius, fill ? fill(*this) : ink().colour(QuelboColourRole::hover));
        const QRectF inner = QRectF(rect()).adjusted(10, 3, -10, -3);
        qreal left = inner.left();
        if (!symbol_.isEmpty()) {
            QuelboChromePainting::drawSymbol(painter, this, QRectF(left, inner.center().y() - 5, 10, 10), symbol_, ink().colour(QuelboColourRole::text), 9);
            // The symbol's 10 and the gap of 4, as counted in sizeHint().
            left += 14;
        }
        painter.setFont(font());
        painter.setPen(ink().colour(QuelboColourRole::text));
        painter.drawText(QRectF(left, inner.top(), inner.right() - left, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
    }

private:
    QString title_;
    QString symbol_;
};

} // namespace

// The text field: Return submits instead of breaking the line.
class QuelboAssistantComposer::PromptField : public QPlainTextEdit {
public:
    // The composer is both the parent and the receiver of the calls below; as parent it outlives
    // the field, which keeps the reference valid.
    explicit PromptField(QuelboAssistantComposer &composer)
        : QPlainTextEdit(&composer)
        , composer_(composer)
    {
        // The margins hold the text off the outline that the composer draws around the whole
        // field; fieldHeight() adds the vertical ones back.
        setViewportMargins(fieldHorizontalPadding, fieldVerticalPadding, fieldHorizontalPadding, fieldVerticalPadding);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        // A new width can wrap the text differently. fitField() may resize the field and so come
        // back here, but it stops once the height is right.
        composer_.fitField();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Key_Return is the main key and Key_Enter the one on the number pad. The pad's own
        // modifier is not among those tested next, so a plain Enter there submits too.
        const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (isReturn && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            // The signal goes out even when Send is disabled, and the text is left in the field;
            // the receiver decides on both.
            Q_EMIT composer_.sendRequested();
            return;
        }
        // Ctrl counts here whatever else is held, so Ctrl+Shift+Return does not break the line
        // either.
        if (isReturn && (event->modifiers() & Qt::ControlModifier)) {
            event->ignore(); // the Send shortcut's
            return;
        }
        // With Shift still set, the text edit would insert a line separator inside the same
        // paragraph instead of starting a new one. Alt and Meta with Return take this path as
        // well.
        if (isReturn)
            event->setModifiers(Qt::NoModifier); // Shift+Return: a plain new line
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    QuelboAssistantComposer &composer_;
};

QuelboAssistantComposer::QuelboAssistantComposer(const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
    , ink_(ink)
{
    setObjectName(QStringLiteral("composer"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::small); // one point above for the rule
    column->setSpacing(QuelboSpacing::small);

    field_ = new PromptField(*this);
    field_->setObjectName(QStringLiteral("promptField"));
    field_->setPlaceholderText(QStringLiteral("Ask about Python or this project"));
    field_->setFont(QuelboStyle::font(QuelboTextSize::body));
    field_->setFrameShape(QFrame::NoFrame);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next control; otherwise it would put a tab character in the request and
    // hold the keyboard focus here.
    field_->setTabChangesFocus(true);
    field_->viewport()->setAutoFillBackground(false);
    field_->setAutoFillBackground(false);
    // fieldHeight() counts lines and its own padding but no document margin, so Qt's default
    // margin would make the text taller than the field.
    field_->document()->setDocumentMargin(0);
    field_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // This fires for typing and for setPrompt() alike. The height has to follow in both cases, but
    // the flag keeps text that came from outside from being reported as an edit.
    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        fitField();
        if (!updatingPrompt_)
            Q_EMIT promptEdited(field_->toPlainText());
    });
    // Wrapping changes with the width as well as with the text.
    connect(field_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fitField(); });
    column->addWidget(field_);

    auto *row = new QHBoxLayout;
    row->setSpacing(QuelboSpacing::small);
    fileName_ = new QuelboElidedLabel(Qt::ElideMiddle, this);
    fileName_->setObjectName(QStringLiteral("composerFile"));
    fileName_->setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true));
    row->addWidget(fileName_, 1);
    row->addSpacing(QuelboSpacing::small);

    auto *send = new PillButton(QStringLiteral("Send"), QString(), ink_, this);
    // The ink is read from the button passed in, not captured, so later setColors() calls show up;
    // a disabled Send fades to 0.35 of the accent.
    send->fill = [](const PillButton &button) {
        return QuelboChromeColors::withOpacity(button.ink().colour(QuelboColourRole::accent), button.isEnabled() ? 1.0 : 0.35);
    };
    send_ = send;
    send_->setObjectName(QStringLiteral("sendButton"));
    send_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium));
    send_->setToolTip(QStringLiteral("Send to the selected model"));
    send_->setAccessibleName(QStringLiteral("Send"));
    connect(send_, &QAbstractButton::clicked, this, &QuelboAssistantComposer::sendRequested);
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // The shortcut works while the focus is on the composer or one of its children, such as the
    // field.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut belongs to the composer, so it stays active while Send is hidden for a running
    // reply; the check on the button's state is what holds it back then.
    connect(shortcut, &QShortcut::activated, send_, [this] {
        if (send_->isVisible() && send_->isEnabled())
            send_->click();
    });
    row->addWidget(send_);

    stop_ = new PillButton(QStringLiteral("Stop"), QuelboIcon("stop.fill"), ink_, this);
    stop_->setObjectName(QStringLiteral("stopButton"));
    stop_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium));
    stop_->setToolTip(QStringLiteral("Stop generating the response"));
    stop_->setAccessibleName(QStringLiteral("Stop generating"));
    connect(stop_, &QAbstractButton::clicked, this, &QuelboAssistantComposer::stopRequested);
    stop_->hide();
    row->addWidget(stop_);
    column->addLayout(row);

    // setColors() and setState() touch the field, the file name and both buttons, so they wait
    // until all of these are made.
    setColors(ink_);
    setState(false, false);
    fitField();
}

QPlainTextEdit *QuelboAssistantComposer::field() const { return field_; }
QString QuelboAssistantComposer::prompt() const { return field_->toPlainText(); }
QString QuelboAssistantComposer::fileName() const { return fileName_->text(); }

void QuelboAssistantComposer::setPrompt(const QString &prompt)
{
    // The receiver of promptEdited may hand the same text straight back. Setting it again would
    // move the cursor to the end in the middle of typing.
    if (prompt == field_->toPlainText())
        return;
    // setPlainText() emits textChanged before it returns, so the flag has to span the call. It
    // also puts the cursor at the start, which is why the cursor is moved to the end afterwards.
    updatingPrompt_ = true;
    field_->setPlainText(prompt);
    field_->moveCursor(QTextCursor::End);
    updatingPrompt_ = false;
}

void QuelboAssistantComposer::setFileName(const QString &name) { fileName_->setText(name); }

void QuelboAssistantComposer::setState(bool canSend, bool isGenerating)
{
    send_->setEnabled(canSend);
    // The two visibilities are opposites, so one of the buttons takes the place of the other in
    // the row.
    send_->setVisible(!isGenerating);
    stop_->setVisible(isGenerating);
    send_->update();
}

void QuelboAssistantComposer::setColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Text, ink_.colour(QuelboColourRole::text));
    palette.setColor(QPalette::PlaceholderText, ink_.colour(QuelboColourRole::faint));
    // The panel colour is painted by the composer underneath; an opaque base would cover it and
    // square off the rounded corners.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, ink_.colour(QuelboColourRole::textSelection));
    palette.setColor(QPalette::HighlightedText, ink_.colour(QuelboColourRole::text));
    field_->setPalette(palette);
    fileName_->setColour(ink_.colour(QuelboColourRole::faint));
    send_->setColors(ink_);
    stop_->setColors(ink_);
    update();
}

int QuelboAssistantComposer::fieldHeight(int lines, qreal lineHeight)
{
    // With a line height of 16.5, three lines give 49.5, rounded up to 50, plus 10 of padding: 60.
    // One line of 16 gives 26 and is raised to 27. Nine lines count as five, and none as one.
    const int shown = std::clamp(lines, 1, maximumLines);
    return std::max(leastFieldHeight, int(std::ceil(shown * lineHeight)) + fieldVerticalPadding * 2);
}

// Grows with the text's wrapped lines up to five, then scrolls.
void QuelboAssistantComposer::fitField()
{
    // The plain text layout measures the document in lines; an empty field
    // is as tall as its placeholder, so the hint is read whole.
    const QFontMetricsF metrics(field_->font());
    const qreal lineHeight = metrics.lineSpacing();
    int lines = std::max(1, int(std::lround(field_->document()->documentLayout()->documentSize().height())));
    // A hint that wraps onto two lines in a narrow column makes the empty field two lines tall.
    // Before the first layout the viewport may have no width, and measuring would then wrap the
    // hint at every chance, so it is skipped.
    if (field_->document()->isEmpty() && field_->viewport()->width() > 0) {
        const QRectF hint = metrics.boundingRect(QRectF(0, 0, field_->viewport()->width(), 1e6), Qt::TextWordWrap,
                                                 field_->placeholderText());
        lines = std::max(1, int(std::lround(hint.height() / lineHeight)));
    }
    const int height = fieldHeight(lines, lineHeight);
    // Setting the height triggers resizeEvent(), which calls this method again; that second pass
    // finds the height in place, and the comparison ends the loop.
    if (field_->height() != height)
        field_->setFixedHeight(height);
    // Five lines fit exactly and need no bar; the sixth brings it in.
    field_->setVerticalScrollBarPolicy(lines > maximumLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void QuelboAssistantComposer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rule over the composer's top edge.
    painter.fillRect(QRectF(0, 0, width(), 1), ink_.colour(QuelboColourRole::hairline));
    // The frame follows the field's own geometry, inset by half a unit so that the one-unit pen
    // falls on whole pixels.
    const QRectF frame = QRectF(field_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, fieldRadius, fieldRadius);
    painter.fillPath(shape, ink_.colour(QuelboColourRole::panel));
    painter.setPen(QPen(ink_.colour(QuelboColourRole::divider), 1));
    painter.drawPath(shape);
}

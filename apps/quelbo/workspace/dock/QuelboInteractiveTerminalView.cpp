#include "QuelboInteractiveTerminalView.h"

#include "QuelboDockStyle.h"
#include "QuelboTerminalTextView.h"

#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/run/QuelboTerminalSessions.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

QuelboInteractiveTerminalView::Size QuelboInteractiveTerminalView::terminalSize(qreal width, qreal height, qreal cellWidth,
                                                                               qreal lineHeight)
{
    return {int(std::max(width - 22, 120.0) / std::max(cellWidth, 6.0)),
            int(std::max(height - 16, 60.0) / std::max(lineHeight, 12.0))};
}

QuelboInteractiveTerminalView::QuelboInteractiveTerminalView(QuelboTerminalsModel &terminals, QuelboRunModel &run,
                                                             QuelboTerminalSessions &sessions,
                                                             QuelboResultsSurface surface, const QuelboChromeColors &ink,
                                                             QWidget *parent)
    : QWidget(parent)
    , terminals_(&terminals)
    , run_(&run)
    , sessions_(&sessions)
    , surface_(surface)
    , ink_(ink)
    , text_(new QuelboTerminalTextView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    text_->setFont(QuelboDockStyle::surfaceFont());
    text_->document()->setDocumentMargin(9);
    text_->setAccessibleName(QuelboResultsSurfaces::title(surface));
    QuelboDockStyle::styleTextArea(text_, ink_);
    text_->viewport()->installEventFilter(this);
    const QPointer<QuelboInteractiveTerminalView> self(this);
    text_->onInput = [self](const QByteArray &bytes) {
        if (self && self->sessions_)
            self->sessions_->sendTerminalInput(bytes, self->surface_);
    };
    resizeTimer_.setSingleShot(true);
    resizeTimer_.setInterval(resizeDelayMilliseconds);
    connect(&resizeTimer_, &QTimer::timeout, this, [this] {
        if (pendingSize_)
            commitSize(*pendingSize_);
    });
    // Output comes in bursts: one update per turn of the event loop.
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(0);
    connect(&refreshTimer_, &QTimer::timeout, this, &QuelboInteractiveTerminalView::refresh);
    connect(&terminals, &QuelboTerminalsModel::revisionChanged, &refreshTimer_, qOverload<>(&QTimer::start));
    connect(&run, &QuelboRunModel::changed, &refreshTimer_, qOverload<>(&QTimer::start));
    lastScrollToken_ = 0;
    refresh();
}

void QuelboInteractiveTerminalView::refresh()
{
    if (!terminals_ || !run_)
        return;
    const QuelboTerminalModeState &state = terminals_->state(surface_);
    // A size settled before the session existed, or before a restart, still
    // has to reach the session: once per session, so two views of one
    // surface never take turns resizing it.
    if (lastSize_.columns > 0 && !pendingSize_ && state.session && state.session->id != sizedSessionID_) {
        sizedSessionID_ = state.session->id;
        sessions_->resizeTerminal(lastSize_.columns, lastSize_.rows, surface_);
    }
    // Programs wrap their lines where the session's terminal does.
    if (transcript_.columns() != state.size.columns)
        transcript_.setColumns(state.size.columns);
    update(state.output, run_->state().softWrapOutput, run_->state().scrollOutputToken);
}

void QuelboInteractiveTerminalView::update(const QString &output, bool softWrap, qint64 scrollToken)
{
    applySoftWrap(softWrap);
    applyOutput(output);
    if (scrollToken != lastScrollToken_) {
        lastScrollToken_ = scrollToken;
        scrollToEnd();
    }
}

void QuelboInteractiveTerminalView::applySoftWrap(bool wrap)
{
    const bool changed = lastSoftWrap_ != wrap;
    lastSoftWrap_ = wrap;
    if (!changed)
        return;
    text_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    text_->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    text_->horizontalScrollBar()->setValue(0);
}

void QuelboInteractiveTerminalView::applyOutput(const QString &output)
{
    // Output that continues what was fed goes through the parser alone; a
    // cleared or replaced output starts the transcript again.
    switch (mirror_.compare(output)) {
    case QuelboOutputMirror::Change::none:
        return;
    case QuelboOutputMirror::Change::appended:
        transcript_.feed(QStringView(output).mid(mirror_.size()));
        break;
    case QuelboOutputMirror::Change::replaced:
        ++resetCount_;
        transcript_.reset();
        transcript_.feed(output);
        break;
    }
    mirror_.remember(output, output.size());

    QTextCursor cursor = text_->textCursor();
    const int oldLength = text_->document()->characterCount() - 1;
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    const int selectionEnd = std::max(anchor, position);
    const QScrollBar *bar = text_->verticalScrollBar();
    // Within about 40 points of the bottom counts as following the output.
    const int slack = std::max(1, int(std::ceil(40.0 / std::max(1, text_->fontMetrics().lineSpacing()))));
    const bool follow = oldLength == 0 || bar->value() >= bar->maximum() - slack;
    const int horizontal = text_->horizontalScrollBar()->value();
    const int vertical = bar->value();

    // Only the program's own line breaks: the view wraps softly at its width,
    // so a resize wraps earlier output anew too.
    text_->setPlainText(transcript_.readingText());
    const int newLength = text_->document()->characterCount() - 1;
    QTextCursor restored(text_->document());
    if (selectionEnd >= oldLength) {
        // A caret that followed the output stands where the terminal's cursor is.
        restored.setPosition(int(std::min<qsizetype>(transcript_.readingCursorPosition(), newLength)));
    } else if (newLength >= selectionEnd) {
        restored.setPosition(anchor);
        restored.setPosition(position, QTextCursor::KeepAnchor);
    }
    text_->setTextCursor(restored);
    text_->horizontalScrollBar()->setValue(horizontal);
    if (follow)
        scrollToEnd();
    else
        text_->verticalScrollBar()->setValue(vertical);
}

void QuelboInteractiveTerminalView::scrollToEnd()
{
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
}

void QuelboInteractiveTerminalView::proposeSize(qreal width, qreal height)
{
    const QFontMetricsF metrics(text_->font());
    const Size size = terminalSize(width, height, metrics.horizontalAdvance(u'M'), metrics.ascent() + metrics.descent() + metrics.leading());
    // The same size as sent or as already waiting asks for nothing new.
    if (size == lastSize_ || size == pendingSize_)
        return;
    pendingSize_ = size;
    resizeTimer_.start();
}

void QuelboInteractiveTerminalView::commitSize(Size size)
{
    if (!pendingSize_ || !(*pendingSize_ == size))
        return;
    pendingSize_.reset();
    lastSize_ = size;
    if (!terminals_ || !run_)
        return;
    const auto session = terminals_->session(surface_);
    sizedSessionID_ = session ? session->id : QString();
    sessions_->resizeTerminal(size.columns, size.rows, surface_);
    refresh(); // what the program writes from now on wraps at the new width
}

bool QuelboInteractiveTerminalView::eventFilter(QObject *watched, QEvent *event)
{
    // The text's own viewport is measured: when this view is resized the
    // viewport still has its old size.
    if (watched == text_->viewport() && event->type() == QEvent::Resize)
        proposeSize(text_->viewport()->width(), text_->viewport()->height());
    return QWidget::eventFilter(watched, event);
}

void QuelboInteractiveTerminalView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A new terminal takes the keyboard at once. One shown with the window it
    // is in (a restart restoring the dock) leaves it where the window put it.
    const QWindow *handle = window()->windowHandle();
    const bool withItsWindow = !handle || !handle->isVisible();
    const QPointer<QuelboTerminalTextView> text(text_);
    const QPointer<QWidget> standIn(standIn_);
    QTimer::singleShot(0, this, [text, standIn, withItsWindow] {
        if (!text || !text->isVisible())
            return;
        const QWidget *focused = text->window()->focusWidget();
        if (withItsWindow && focused && focused != text)
            return;
        if (!text->isEnabled() && standIn && standIn->isVisible())
            standIn->setFocus(Qt::OtherFocusReason);
        else
            text->setFocus(Qt::OtherFocusReason);
    });
}

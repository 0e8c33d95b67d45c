#include "QuelboWholeText.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocument>

#include <QtMath>

#include <algorithm>
#include <memory>

QuelboWholeText::QuelboWholeText(const QString &text, QWidget *parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setPlainText(text);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Until its height is fitted: a scroll bar beside the first lines
    // would lay them out narrower than the box.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    document()->setDocumentMargin(0);
    QuelboAppStyle::setSeeThrough(this);
    setFixedHeight(fontMetrics().lineSpacing());
}

int QuelboWholeText::wholeHeight(int width) const
{
    std::unique_ptr<QTextDocument> measure(document()->clone());
    QTextOption option = measure->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    measure->setDefaultTextOption(option);
    measure->setDefaultFont(font());
    measure->setTextWidth(std::max(1, width - 2 * frameWidth()));
    return qCeil(measure->size().height()) + 2 * frameWidth();
}

void QuelboWholeText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        fitHeight();
}

void QuelboWholeText::fitHeight()
{
    const int cap = fontMetrics().lineSpacing() * maximumLines + 2 * frameWidth();
    const int whole = wholeHeight(width());
    // Below the cap no scroll bar is ever shown: one shown for a moment
    // would narrow the text, add a line and so keep itself there.
    setVerticalScrollBarPolicy(whole <= cap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setFixedHeight(std::min(whole, cap));
    keepTextInBox();
}

bool QuelboWholeText::viewportEvent(QEvent *event)
{
    const bool handled = QTextEdit::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        keepTextInBox();
    return handled;
}

void QuelboWholeText::keepTextInBox()
{
    // The scroll bar and the height change inside a resize of the same
    // width (and, before the box is shown, ahead of its viewport), after
    // which the edit lays nothing out again: it would keep the text at the
    // width it had beside a scroll bar and the scroll range of its first,
    // one-line viewport, and scroll a text that fits, taking the wheel
    // from the page around it.
    document()->setTextWidth(viewport()->width());
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        verticalScrollBar()->setRange(0, std::max(0, qCeil(document()->size().height()) - viewport()->height()));
}

#pragma once

#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QWidget>

// The plain-text layout of the code view. While lines wrap at the view's
// width, an edit inside one line is laid out here without the toolkit's
// search for the widest line: that search visits (and gives a layout to)
// every line of the document whenever the widest line gets narrower, which
// a word wrapping onto the next row does, and costs a keystroke tens of
// milliseconds in a long file. Wrapped text is never wider than the view,
// so the widest line is of no use then; without wrapping (a horizontal
// scroll bar) the toolkit's own handling stays.
class QuelboWrappingTextLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    // `viewport` is the widget the text wraps in (its width is the text width).
    QuelboWrappingTextLayout(QTextDocument *document, QWidget *viewport);

    // Edits laid out here rather than by the toolkit (for tests).
    int lineEditsLaidOut() const { return lineEditsLaidOut_; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool wraps() const;
    // Lays out one block at the text width; true when its height changed.
    bool layOutWrapped(const QTextBlock &block);

    qreal wrapWidth() const;

    QPointer<QWidget> viewport_;
    int blockCount_ = 0;
    int lineEditsLaidOut_ = 0;
};

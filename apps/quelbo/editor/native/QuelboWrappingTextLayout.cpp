/*
 * Takes over the relayout of an edit that stays inside one visible block while text wraps, and
 * hands other changes to the base class. documentChanged picks the path, layOutWrapped breaks the
 * block into rows, and its answer decides whether one block or the whole view is repainted. The
 * viewport's width is read afresh at each edit, and a destroyed viewport counts as width 0, which
 * means no wrapping.
 */
#include "QuelboWrappingTextLayout.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

QuelboWrappingTextLayout::QuelboWrappingTextLayout(QTextDocument *document, QWidget *viewport)
    : QPlainTextDocumentLayout(document)
    , viewport_(viewport)
    , blockCount_(document->blockCount())
{
}

qreal QuelboWrappingTextLayout::wrapWidth() const { return viewport_ ? viewport_->width() : 0; }

bool QuelboWrappingTextLayout::wraps() const
{
    const auto mode = document()->defaultTextOption().wrapMode();
    return wrapWidth() > 0 && mode != QTextOption::NoWrap && mode != QTextOption::ManualWrap;
}

void QuelboWrappingTextLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const int blocks = doc->blockCount();
    const QTextBlock block = doc->findBlock(from);
    // Typing one character at 10 tests position 10 twice; replacing three characters with one
    // there tests 10 and 13, so an edit close to a line's end may take the base path.
    const bool oneLine = blocks == blockCount_ && block.isValid() && block.length() > 0 && block.isVisible()
                         && block == doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
    // Stored before the early return, or the next edit would be compared with an outdated count.
    blockCount_ = blocks;
    if (!oneLine || !wraps()) {
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        return;
    }
    ++lineEditsLaidOut_;
    const int linesBefore = doc->lineCount();
    if (!layOutWrapped(block)) {
        Q_EMIT updateBlock(block);
        return;
    }
    // A row more or fewer: the lines below move and the scroll range changes.
    if (doc->lineCount() != linesBefore)
        Q_EMIT documentSizeChanged(documentSize());
    Q_EMIT update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
}

bool QuelboWrappingTextLayout::layOutWrapped(const QTextBlock &block)
{
    QTextDocument *doc = document();
    QTextLayout *layout = block.layout();
    // A block with no rows yet has no earlier height; -1 matches no real one, so it counts as
    // changed.
    const qreal heightBefore = layout->lineCount() ? blockBoundingRect(block).height() : -1;
    const QTextOption option = doc->defaultTextOption();
    layout->setTextOption(option);
    qreal extraMargin = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin = QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    const qreal margin = doc->documentMargin();
    // A 400 pixel viewport with a margin of 4 leaves 392, less the width of the separator sign
    // when that is shown.
    const qreal available = wrapWidth() - 2 * margin - extraMargin;
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
    }
    layout->endLayout();
    // The copy is a handle to the same block, so this updates the document's line count, which
    // documentChanged compares.
    QTextBlock laidOut = block;
    laidOut.setLineCount(layout->lineCount());
    return blockBoundingRect(block).height() != heightBefore;
}

#include "QuelboRunOutputView.h"

#include "QuelboDockStyle.h"

#include "apps/quelbo/helper_client/QuelboExternalHelperClient.h"
#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QElapsedTimer>
#include <QTimer>

namespace {
// A block's recorded kind; a block never classified (the empty first line) is standard.
QuelboRunLine::Kind kindOf(const QTextBlock &block)
{
    return block.userState() < 0 ? QuelboRunLine::Kind::standard : QuelboRunLine::Kind(block.userState());
}
} // namespace

QuelboRunOutputView::QuelboRunOutputView(QuelboNativeWorkspaceModel &model, const QuelboInk &ink, QWidget *parent)
    : QPlainTextEdit(parent)
    , model_(&model)
    , ink_(ink)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(QuelboDockStyle::surfaceFont());
    document()->setDocumentMargin(8);
    setViewportMargins(3, 0, 3, 0);
    setAccessibleName(QStringLiteral("Run output"));
    QuelboDockStyle::styleTextArea(this, ink_);
    scrollToken_ = model.run().scrollOutputToken;
    connect(&model, &QuelboNativeWorkspaceModel::runOutputAppended, this, &QuelboRunOutputView::scheduleSync);
    connect(&model, &QuelboNativeWorkspaceModel::changed, this, &QuelboRunOutputView::scheduleSync);
    sync();
}

void QuelboRunOutputView::setInk(const QuelboInk &ink)
{
    if (ink == ink_)
        return;
    ink_ = ink;
    QuelboDockStyle::styleTextArea(this, ink_);
    // Colours live in the text: lay it in again with the new ones.
    startRebuild();
}

void QuelboRunOutputView::scheduleSync()
{
    if (syncScheduled_)
        return;
    syncScheduled_ = true;
    // Bursts of chunks and changes become one edit per turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        if (syncScheduled_)
            sync();
    });
}

QTextCharFormat QuelboRunOutputView::format(QuelboRunLine::Kind kind) const
{
    QTextCharFormat format;
    format.setForeground(QuelboRunLine::colour(kind, ink_));
    return format;
}

void QuelboRunOutputView::recolourBlock(QTextBlock block, QuelboRunLine::Kind kind)
{
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.setCharFormat(format(kind));
    block.setUserState(int(kind));
}

bool QuelboRunOutputView::followsTail() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void QuelboRunOutputView::scrollToTail()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void QuelboRunOutputView::resizeEvent(QResizeEvent *event)
{
    const bool following = followsTail();
    QPlainTextEdit::resizeEvent(event);
    if (following)
        scrollToTail();
}

void QuelboRunOutputView::sync()
{
    syncScheduled_ = false;
    if (!model_ || segmentRebuild_)
        return; // a rebuild in progress syncs again when it is done
    const auto &run = model_->run();
    const bool following = followsTail();
    const bool tokenChanged = run.scrollOutputToken != scrollToken_;
    scrollToken_ = run.scrollOutputToken;

    const bool segmentsMode = !run.runSegments.isEmpty();
    if (segmentsMode != segmentsMode_ || (segmentsMode && !(run.runSegments == segments_))) {
        if (!followFinishedOutput()) {
            startRebuild();
            if (segmentRebuild_)
                return; // laid in by segment, a slice per turn
        }
    }
    bool textChanged = false;
    bool caughtUp = true;
    if (!segmentsMode_ || segmentsFollowOutput_) {
        const QString &output = run.output;
        if (mirror_.compare(output) == QuelboOutputMirror::Change::replaced && !followFrontCut(output)) {
            startRebuild(); // replaced or cleared: laid in again from the start, below
            if (segmentRebuild_)
                return; // a finished run's lines, laid in by segment
        }
        if (skippedAhead_ && !run.isRunning) {
            // The flood is over: now show all the model holds.
            skippedAhead_ = false;
            startRebuild();
        }
        if (run.isRunning && output.size() - mirror_.size() > floodCharacters) {
            // More arrives than can be shown: go on from near the end and
            // leave the rest for when the run is over.
            const qsizetype from = output.indexOf(u'\n', output.size() - floodCharacters / 4);
            startRebuild();
            skippedAhead_ = true;
            appendOutput(QuelboExternalHelperClient::outputDroppedNotice);
            mirror_.remember(output, from < 0 ? output.size() : from + 1);
        }
        QElapsedTimer turn;
        turn.start();
        dropPendingFront(turn);
        if (mirror_.size() < output.size()) {
            // Slices until the turn's budget is spent, so a flood never holds the window.
            removeFinishLine();
            while (mirror_.size() < output.size() && turn.elapsed() < turnBudgetMilliseconds) {
                const qsizetype end = sliceEnd(output, mirror_.size());
                appendOutput(QStringView(output).mid(mirror_.size(), end - mirror_.size()));
                mirror_.remember(output, end);
            }
            textChanged = true;
        }
        caughtUp = mirror_.size() == output.size() && pendingFront_ == 0;
        if (!caughtUp)
            scheduleSync();
    }
    if (caughtUp)
        updateFinishLine();
    if ((textChanged && following) || tokenChanged)
        scrollToTail();
}

qsizetype QuelboRunOutputView::sliceEnd(const QString &text, qsizetype from)
{
    qsizetype end = from;
    for (qsizetype lines = 0; end < text.size() && lines < sliceLines; ++lines) {
        const qsizetype next = text.indexOf(u'\n', end);
        end = next < 0 ? text.size() : next + 1;
    }
    return end;
}

bool QuelboRunOutputView::isCatchingUp() const
{
    return syncScheduled_ || segmentRebuild_.has_value() || pendingFront_ > 0
           || (model_ && (!segmentsMode_ || segmentsFollowOutput_) && mirror_.size() < model_->run().output.size());
}

bool QuelboRunOutputView::followFinishedOutput()
{
    // A finished run's lines are what it printed. When that is standard
    // output alone, it is the text shown so far less its front (the
    // "Running" line, or what the runtime's own byte cap cut): the shown
    // lines stay and only the front is aligned, for laying in a million
    // lines again would hold the window for seconds.
    const auto &run = model_->run();
    if (segmentsMode_ || skippedAhead_ || run.runSegments.isEmpty()
        || !(run.runSegments == QuelboRunSegmentList(run.output, QString())))
        return false;
    if (!alignFront(run.output, false))
        return false;
    segmentsMode_ = true;
    segmentsFollowOutput_ = true;
    segments_ = run.runSegments;
    return true;
}

bool QuelboRunOutputView::followFrontCut(const QString &output)
{
    // The byte cap cut the front and put its notice there: the text shown
    // so far ends where its last characters now stand.
    const QString &tail = mirror_.tail();
    if (skippedAhead_) {
        // The text is no copy of the output's front: only its tail is followed.
        const qsizetype at = output.lastIndexOf(tail);
        if (at < 0 || tail.isEmpty())
            return false;
        const qsizetype keptEnd = at + tail.size();
        pendingFront_ = std::min<qsizetype>(pendingFront_ + std::max<qsizetype>(mirror_.size() - keptEnd, 0),
                                            document()->characterCount() - 1);
        mirror_.remember(output, keptEnd);
        return true;
    }
    return alignFront(output, true);
}

bool QuelboRunOutputView::alignFront(const QString &output, bool cut)
{
    // `output` is the text shown so far less a front, behind the byte cap's
    // notice when `cut`. Its front leaves the text; the notice, if it has
    // one, goes where the kept text begins.
    const QString &notice = QuelboExternalHelperClient::outputDroppedNotice;
    const QString &tail = mirror_.tail();
    const qsizetype shown = mirror_.size();
    const qsizetype prefix = output.startsWith(notice) ? notice.size() : 0;
    if ((cut && prefix == 0) || (cut && tail.size() < QuelboOutputMirror::edge) || tail.isEmpty() || shown < prefix)
        return false;
    const qsizetype at = output.lastIndexOf(tail, std::min(output.size(), prefix + shown) - tail.size());
    if (at < prefix)
        return false;
    const qsizetype keptEnd = at + tail.size();
    const qsizetype dropped = prefix + shown - keptEnd;
    removeFinishLine();
    const qsizetype held = heldNewline_ ? 1 : 0;
    if (dropped < 0 || dropped > shown - held)
        return false;
    // Both ends must agree: the kept text's first characters too.
    const qsizetype keptStart = pendingFront_ + dropped;
    for (qsizetype i = 0; i < QuelboOutputMirror::edge && prefix + i < keptEnd - held; ++i) {
        const QChar shownChar = document()->characterAt(int(keptStart + i));
        const QChar outputChar = output.at(prefix + i);
        if (shownChar != outputChar && !(outputChar == u'\n' && shownChar == QChar::ParagraphSeparator))
            return false;
    }
    // The text before leaves in slices (dropPendingFront).
    pendingFront_ = keptStart;
    if (prefix > 0) {
        QTextCursor cursor(document());
        cursor.setPosition(int(keptStart));
        cursor.insertText(notice, format(QuelboRunLine::Kind::standard));
        const QTextBlock noticeBlock = cursor.block().previous();
        recolourBlock(noticeBlock, QuelboRunLine::Kind::standard);
        recolourBlock(cursor.block(), QuelboRunLine::classify(cursor.block().text(), 1, false));
    }
    mirror_.remember(output, keptEnd);
    // The text must match the output it stands for, or it is laid in anew.
    return document()->characterCount() - 1 == pendingFront_ + keptEnd - held;
}

void QuelboRunOutputView::dropPendingFront(const QElapsedTimer &turn)
{
    if (pendingFront_ == 0)
        return;
    // Small pieces, each one edit so the layout hears of it once, until half
    // the turn's budget is spent: the rest is for new text.
    do {
        const qsizetype count = std::min<qsizetype>(pendingFront_, frontDropCharacters);
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        cursor.setPosition(int(count), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.endEditBlock();
        pendingFront_ -= count;
    } while (pendingFront_ > 0 && turn.elapsed() < turnBudgetMilliseconds / 2);
    QTextBlock first = document()->firstBlock();
    recolourBlock(first, QuelboRunLine::classify(first.text(), 0, false));
}

void QuelboRunOutputView::startRebuild()
{
    if (!model_)
        return;
    ++rebuildCount_;
    finish_.reset();
    document()->clear();
    heldNewline_ = false;
    skippedAhead_ = false;
    pendingFront_ = 0;
    mirror_.clear();
    const auto &run = model_->run();
    segmentsMode_ = !run.runSegments.isEmpty();
    segments_ = run.runSegments;
    // Lines that are all standard output are the output's lines: laid in
    // from the text like a running output, with no list of a million lines.
    segmentsFollowOutput_ = segmentsMode_ && run.runSegments == QuelboRunSegmentList(run.output, QString());
    if (segmentsMode_ && !segmentsFollowOutput_) {
        segmentRebuild_ = SegmentWalk{};
        continueRebuild();
    }
}

void QuelboRunOutputView::continueRebuild()
{
    if (!segmentRebuild_ || !model_)
        return;
    const bool following = followsTail();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // The lines are the segments' lines: each text cut at every line feed,
    // a last empty piece dropped, standard output first.
    SegmentWalk &walk = *segmentRebuild_;
    const auto atEnd = [&] {
        if (!walk.inStandardError && walk.offset >= segments_.standardOutput().size())
            walk = {true, 0, walk.id};
        return walk.inStandardError && walk.offset >= segments_.standardError().size();
    };
    // Slices until the turn's budget is spent, like appended output.
    QElapsedTimer turn;
    turn.start();
    while (!atEnd() && turn.elapsed() < turnBudgetMilliseconds) {
        cursor.beginEditBlock();
        for (qsizetype n = 0; n < sliceLines && !atEnd(); ++n) {
            const QString &text = walk.inStandardError ? segments_.standardError() : segments_.standardOutput();
            const qsizetype next = text.indexOf(u'\n', walk.offset);
            const qsizetype lineEnd = next < 0 ? text.size() : next;
            const QStringView line = QStringView(text).mid(walk.offset, lineEnd - walk.offset);
            const auto kind = QuelboRunLine::classify(line, walk.id, walk.inStandardError);
            if (walk.id > 0)
                cursor.insertBlock();
            cursor.insertText(line.toString(), format(kind));
            cursor.block().setUserState(int(kind));
            walk.offset = lineEnd + 1;
            ++walk.id;
        }
        cursor.endEditBlock();
    }
    if (!atEnd()) {
        if (following)
            scrollToTail();
        QTimer::singleShot(0, this, &QuelboRunOutputView::continueRebuild);
        return;
    }
    segmentRebuild_.reset();
    updateFinishLine();
    if (following)
        scrollToTail();
    // Whatever changed meanwhile is taken in now.
    sync();
}

void QuelboRunOutputView::appendOutput(QStringView text)
{
    if (text.isEmpty())
        return;
    const bool startsNewLine = heldNewline_;
    heldNewline_ = text.endsWith(u'\n');
    if (heldNewline_)
        text.chop(1);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const qsizetype firstBreak = text.indexOf(u'\n');
    const QStringView first = firstBreak < 0 ? text : text.left(firstBreak);
    if (startsNewLine) {
        const qint64 id = document()->lastBlock().blockNumber() + 1;
        const auto kind = QuelboRunLine::classify(first, id, false);
        cursor.insertBlock();
        cursor.insertText(first.toString(), format(kind));
        cursor.block().setUserState(int(kind));
    } else if (!first.isEmpty()) {
        // The first piece continues the last line, whose kind may change with it.
        cursor.insertText(first.toString());
        QTextBlock last = document()->lastBlock();
        recolourBlock(last, QuelboRunLine::classify(last.text(), last.blockNumber(), false));
    }
    if (firstBreak >= 0)
        appendClassified(cursor, text.mid(firstBreak + 1), false, document()->lastBlock().blockNumber() + 1);
    cursor.endEditBlock();
}

void QuelboRunOutputView::appendClassified(QTextCursor &cursor, QStringView text, bool isStderr, qint64 firstId)
{
    // Lines of one kind go in as one insertion; the kinds are recorded on their blocks after.
    QList<QuelboRunLine::Kind> kinds;
    QString run;
    std::optional<QuelboRunLine::Kind> runKind;
    qint64 id = firstId;
    const auto flush = [&] {
        if (runKind)
            cursor.insertText(run, format(*runKind));
        run.clear();
    };
    qsizetype start = 0;
    while (start <= text.size()) {
        const qsizetype next = text.indexOf(u'\n', start);
        const QStringView line = text.mid(start, (next < 0 ? text.size() : next) - start);
        const auto kind = QuelboRunLine::classify(line, id, isStderr);
        if (runKind && *runKind != kind)
            flush();
        runKind = kind;
        run += u'\n';
        run += line;
        kinds.append(kind);
        ++id;
        if (next < 0)
            break;
        start = next + 1;
    }
    flush();
    QTextBlock block = document()->lastBlock();
    for (qsizetype i = kinds.size() - 1; i >= 0 && block.isValid(); --i, block = block.previous())
        block.setUserState(int(kinds[i]));
}

void QuelboRunOutputView::removeFinishLine()
{
    if (!finish_)
        return;
    QTextBlock last = document()->lastBlock();
    QTextCursor cursor(document());
    if (finish_->appended) {
        cursor.setPosition(std::max(0, last.position() - 1));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        cursor.setPosition(last.position() + int(finish_->extendedFrom));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        recolourBlock(document()->lastBlock(), finish_->previousKind);
    }
    finish_.reset();
}

void QuelboRunOutputView::updateFinishLine()
{
    if (!model_ || segmentRebuild_)
        return;
    const auto &run = model_->run();
    const bool wanted = !run.isRunning && run.lastRunDuration.has_value();
    std::optional<QuelboRunLine::FinishLine> line;
    if (wanted) {
        // The finish line is worked out against the last line as it is without one.
        const QTextBlock last = document()->lastBlock();
        QString text = last.text();
        auto kind = kindOf(last);
        qint64 id = last.blockNumber();
        if (finish_ && finish_->appended) {
            const QTextBlock before = last.previous();
            text = before.text();
            kind = kindOf(before);
            id = before.blockNumber();
        } else if (finish_) {
            text.truncate(finish_->extendedFrom);
            kind = finish_->previousKind;
        }
        line = QuelboRunLine::finishLine({id, text, kind}, *run.lastRunDuration);
        if (finish_ && finish_->text == line->line.text && finish_->appended == !line->replacesLast)
            return;
    } else if (!finish_) {
        return;
    }
    removeFinishLine();
    if (!line)
        return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextBlock last = document()->lastBlock();
    Finish finish;
    finish.text = line->line.text;
    finish.appended = !line->replacesLast;
    if (line->replacesLast) {
        finish.extendedFrom = last.text().size();
        finish.previousKind = kindOf(last);
        cursor.insertText(line->line.text.mid(finish.extendedFrom));
        recolourBlock(document()->lastBlock(), QuelboRunLine::Kind::secondary);
    } else {
        cursor.insertBlock();
        cursor.insertText(line->line.text, format(QuelboRunLine::Kind::secondary));
        cursor.block().setUserState(int(QuelboRunLine::Kind::secondary));
    }
    finish_ = finish;
}

QList<QuelboRunLine> QuelboRunOutputView::shownLines() const
{
    QList<QuelboRunLine> lines;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        lines.append({block.blockNumber(), block.text(), kindOf(block)});
    return lines;
}

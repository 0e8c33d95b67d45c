#include "QuelboRunOutputView.h"

#include "QuelboDockStyle.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// Laid-out lines kept beyond what is in sight before the far ones are forgotten.
constexpr std::size_t keptLayouts = 1024;
// How often a drag past an edge scrolls on.
constexpr int autoScrollMilliseconds = 50;
} // namespace

QuelboRunOutputView::QuelboRunOutputView(QuelboRunModel &run, const QuelboChromeColors &ink, QWidget *parent)
    : QAbstractScrollArea(parent)
    , model_(&run)
    , ink_(ink)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setFont(QuelboDockStyle::surfaceFont());
    setViewportMargins(sideMargin, 0, sideMargin, 0);
    setAccessibleName(QStringLiteral("Run output"));
    QuelboDockStyle::styleTextArea(this, ink_);
    topLine_ = tailLine_ = store_.firstLine();
    scrollToken_ = run.state().scrollOutputToken;
    connect(&run, &QuelboRunModel::outputAppended, this, &QuelboRunOutputView::scheduleSync);
    connect(&run, &QuelboRunModel::outputReplaced, this, &QuelboRunOutputView::scheduleSync);
    connect(&run, &QuelboRunModel::changed, this, &QuelboRunOutputView::scheduleSync);
    sync();
}

QuelboRunOutputView::~QuelboRunOutputView() = default;

void QuelboRunOutputView::setColors(const QuelboChromeColors &ink)
{
    if (ink == ink_)
        return;
    ink_ = ink;
    QuelboDockStyle::styleTextArea(this, ink_);
    // Colours are looked up as lines are painted: nothing to lay in again.
    viewport()->update();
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

QColor QuelboRunOutputView::colour(QuelboRunLine::Kind kind) const
{
    return QuelboRunLine::colour(kind, ink_);
}

void QuelboRunOutputView::reclassify(qint64 line)
{
    store_.setKind(line, QuelboRunLine::classify(store_.text(line), line - store_.firstLine(), false));
}

void QuelboRunOutputView::sync()
{
    syncScheduled_ = false;
    if (!model_ || segmentRebuild_)
        return; // a rebuild in progress syncs again when it is done
    const auto &run = model_->state();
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
    bool caughtUp = true;
    if (!segmentsMode_ || segmentsFollowOutput_) {
        const QString &output = run.output;
        if (const bool rewrote = rewrote_; mirror_.compare(output) == QuelboOutputMirror::Change::replaced && !followFrontCut(output)) {
            startRebuild(); // replaced or cleared: laid in again from the start, below
            // A front the cap cut from rewritten lines: what the model kept
            // is all laid in again (it is bounded by the cap), not skipped
            // as a flood would be.
            relayingCut_ = rewrote && model_->state().isRunning;
            if (segmentRebuild_)
                return; // a finished run's lines, laid in by segment
        }
        if (skippedAhead_ && !run.isRunning) {
            // The flood is over: now show all the model holds.
            skippedAhead_ = false;
            startRebuild();
        }
        if (run.isRunning && !relayingCut_ && output.size() - mirror_.size() > floodCharacters) {
            // More arrives than can be shown: go on from near the end and
            // leave the rest for when the run is over.
            const qsizetype from = output.indexOf(u'\n', output.size() - floodCharacters / 4);
            startRebuild();
            skippedAhead_ = true;
            appendOutput(QuelboHelperClient::outputDroppedNotice);
            mirror_.remember(output, from < 0 ? output.size() : from + 1);
        }
            if (mirror_.size() < output.size()) {
            // Slices until the turn's budget is spent, so a flood never holds the window.
            QElapsedTimer turn;
            turn.start();
            removeFinishLine();
            while (mirror_.size() < output.size() && turn.elapsed() < turnBudgetMilliseconds) {
                const qsizetype end = sliceEnd(output, mirror_.size());
                appendOutput(QStringView(output).mid(mirror_.size(), end - mirror_.size()), mirror_.size());
                mirror_.remember(output, end);
            }
        }
        caughtUp = mirror_.size() == output.size();
        if (!caughtUp)
            scheduleSync();
        else
            relayingCut_ = false;
    }
    if (caughtUp)
        updateFinishLine();
    updateScrollRange();
    if (following || tokenChanged)
        scrollToTail();
    viewport()->update();
}

qsizetype QuelboRunOutputView::sliceEnd(const QString &text, qsizetype from)
{
    // Line feeds are looked for only as far as a slice may reach, so a long
    // line costs no walk of the text after it.
    const qsizetype limit = std::min(text.size(), from + sliceCharacters);
    const QStringView reach = QStringView(text).first(limit);
    qsizetype end = from;
    for (qsizetype lines = 0; end < limit && lines < sliceLines; ++lines) {
        const qsizetype next = reach.indexOf(u'\n', end);
        end = next < 0 ? limit : next + 1;
    }
    return end;
}

bool QuelboRunOutputView::isCatchingUp() const
{
    return syncScheduled_ || segmentRebuild_.has_value()
           || (model_ && (!segmentsMode_ || segmentsFollowOutput_) && mirror_.size() < model_->state().output.size());
}

bool QuelboRunOutputView::followFinishedOutput()
{
    // A finished run's lines are what it printed. When that is standard
    // output alone, it is the text shown so far less its front (the
    // "Running" line, or what the runtime's own byte cap cut): the shown
    // lines stay and only the front is aligned.
    const auto &run = model_->state();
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
    if (rewrote_)
        return false;
    const QString &tail = mirror_.tail();
    if (skippedAhead_) {
        // The text is no copy of the output's front: only its tail is followed.
        const qsizetype at = output.lastIndexOf(tail);
        if (at < 0 || tail.isEmpty())
            return false;
        const qsizetype keptEnd = at + tail.size();
        cutFront(std::max<qsizetype>(mirror_.size() - keptEnd, 0));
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
    const QString &notice = QuelboHelperClient::outputDroppedNotice;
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
    for (qsizetype i = 0; i < QuelboOutputMirror::edge && prefix + i < keptEnd - held; ++i)
        if (store_.characterAt(dropped + i) != output.at(prefix + i))
            return false;
    cutFront(dropped);
    if (prefix > 0) {
        const QList<QStringView> lines = QStringView(notice).chopped(1).split(u'\n');
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            store_.prependLine(lines[i], QuelboRunLine::Kind::standard);
        reclassify(store_.firstLine() + lines.size());
    }
    mirror_.remember(output, keptEnd);
    // The text must match the output it stands for, or it is laid in anew.
    return store_.characterCount() == keptEnd - held;
}

void QuelboRunOutputView::cutFront(qsizetype characters)
{
    const QuelboRunLineStore::FrontCut cut = store_.dropFront(characters);
    if (cut.lines == 0 && cut.columns == 0)
        return;
    const qint64 first = store_.firstLine();
    anchor_ = QuelboRunTextGeometry::afterFrontCut(anchor_, first, cut.columns);
    cursor_ = QuelboRunTextGeometry::afterFrontCut(cursor_, first, cut.columns);
    if (topLine_ < first)
        topLine_ = first, topRow_ = 0;
    reclassify(first);
}

void QuelboRunOutputView::startRebuild()
{
    if (!model_)
        return;
    ++rebuildCount_;
    finish_.reset();
    store_.clear();
    forgetLayouts();
    topLine_ = tailLine_ = store_.firstLine();
    topRow_ = tailRow_ = 0;
    anchor_ = cursor_ = Position{store_.firstLine(), 0};
    heldNewline_ = false;
    carriageColumn_.reset();
    rewrote_ = false;
    relayingCut_ = false;
    skippedAhead_ = false;
    mirror_.clear();
    const auto &run = model_->state();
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
        for (qsizetype n = 0; n < sliceLines && !atEnd(); ++n) {
            const QString &text = walk.inStandardError ? segments_.standardError() : segments_.standardOutput();
            const qsizetype next = text.indexOf(u'\n', walk.offset);
            const qsizetype lineEnd = next < 0 ? text.size() : next;
            QStringView line = QStringView(text).mid(walk.offset, lineEnd - walk.offset);
            QString written;
            if (line.contains(u'\r')) {
                QuelboRunLine::writeOver(written, 0, line);
                line = written;
                rewrote_ = true;
            }
            const auto kind = QuelboRunLine::classify(line, walk.id, walk.inStandardError);
            if (walk.id > 0) {
                store_.appendLine(line, kind);
            } else {
                store_.extendLast(line);
                store_.setKind(store_.lastLine(), kind);
            }
            walk.offset = lineEnd + 1;
            ++walk.id;
        }
    }
    if (!atEnd()) {
        updateScrollRange();
        if (following)
            scrollToTail();
        viewport()->update();
        QTimer::singleShot(0, this, &QuelboRunOutputView::continueRebuild);
        return;
    }
    segmentRebuild_.reset();
    updateFinishLine();
    updateScrollRange();
    if (following)
        scrollToTail();
    viewport()->update();
    // Whatever changed meanwhile is taken in now.
    sync();
}

void QuelboRunOutputView::appendOutput(QStringView text, std::optional<qsizetype> offset)
{
    if (text.isEmpty())
        return;
    // Lines from where the model says standard error begins are errors.
    const qsizetype errorFrom = model_ ? model_->state().standardErrorFrom.value_or(-1) : -1;
    const auto isError = [&](qsizetype at) { return offset && errorFrom >= 0 && *offset + at >= errorFrom; };
    bool startsNewLine = heldNewline_;
    heldNewline_ = text.endsWith(u'\n');
    if (heldNewline_)
        text.chop(1);
    qsizetype start = 0;
    while (true) {
        const qsizetype next = text.indexOf(u'\n', start);
        QStringView line = text.mid(start, (next < 0 ? text.size() : next) - start);
        if (startsNewLine) {
            carriageColumn_.reset();
            QString written;
            if (line.contains(u'\r')) {
                carriageColumn_ = QuelboRunLine::writeOver(written, 0, line);
                line = written;
                rewrote_ = true;
            }
            store_.appendLine(line, QuelboRunLine::classify(line, store_.count(), isError(start)));
        } else if (!line.isEmpty()) {
            // The first piece continues the last line, whose kind may change
            // with it (an error line stays one).
            const qint64 last = store_.lastLine();
            const bool error = isError(start) && store_.kind(last) == QuelboRunLine::Kind::error;
            if (!carriageColumn_ && !line.contains(u'\r')) {
                store_.extendLast(line);
            } else {
                // Written over the line from where a carriage return left off.
                QString written = store_.text(last).toString();
                carriageColumn_ = QuelboRunLine::writeOver(written, carriageColumn_.value_or(written.size()), line);
                store_.truncateLast(0);
                store_.extendLast(written);
                rewrote_ = true;
            }
            store_.setKind(last, QuelboRunLine::classify(store_.text(last), last - store_.firstLine(), error));
        }
        if (carriageColumn_ && *carriageColumn_ >= store_.text(store_.lastLine()).size())
            carriageColumn_.reset();
        if (next < 0)
            break;
        startsNewLine = true;
        start = next + 1;
    }
}

void QuelboRunOutputView::removeFinishLine()
{
    if (!finish_)
        return;
    if (finish_->appended) {
        store_.removeLast();
    } else {
        store_.truncateLast(finish_->extendedFrom);
        store_.setKind(store_.lastLine(), finish_->previousKind);
    }
    finish_.reset();
}

void QuelboRunOutputView::updateFinishLine()
{
    if (!model_ || segmentRebuild_)
        return;
    const auto &run = model_->state();
    const bool wanted = !run.isRunning && run.lastRunDuration.has_value();
    std::optional<QuelboRunLine::FinishLine> line;
    if (wanted) {
        // The finish line is worked out against the last line as it is without one.
        qint64 last = store_.lastLine();
        if (finish_ && finish_->appended)
            --last;
        // Only the start of the last line matters to the finish line: a long
        // one is not copied whole.
        QStringView lastText = store_.text(last);
        if (lastText.size() > shownLineCharacters && !lastText.startsWith(u"Process finished"))
            lastText = lastText.first(shownLineCharacters);
        QString text = lastText.toString();
        auto kind = store_.kind(last);
        if (finish_ && !finish_->appended) {
            text.truncate(finish_->extendedFrom);
            kind = finish_->previousKind;
        }
        line = QuelboRunLine::finishLine({last - store_.firstLine(), text, kind}, *run.lastRunDuration,
                                         run.lastRunExitStatus);
        if (finish_ && finish_->text == line->line.text && finish_->appended == !line->replacesLast)
            return;
    } else if (!finish_) {
        return;
    }
    removeFinishLine();
    if (!line)
        return;
    Finish finish;
    finish.text = line->line.text;
    finish.appended = !line->replacesLast;
    if (line->replacesLast) {
        const qint64 last = store_.lastLine();
        finish.extendedFrom = store_.text(last).size();
        finish.previousKind = store_.kind(last);
        store_.extendLast(QStringView(line->line.text).mid(finish.extendedFrom));
        store_.setKind(last, QuelboRunLine::Kind::secondary);
    } else {
        store_.appendLine(line->line.text, QuelboRunLine::Kind::secondary);
    }
    finish_ = finish;
}

QList<QuelboRunLine> QuelboRunOutputView::shownLines() const
{
    QList<QuelboRunLine> lines;
    lines.reserve(store_.count());
    for (qint64 line = store_.firstLine(); line < store_.endLine(); ++line)
        lines.append({line - store_.firstLine(), store_.text(line).toString(), store_.kind(line)});
    return lines;
}

// --- Layout and scrolling -------------------------------------------------

double QuelboRunOutputView::rowHeight() const
{
    return QFontMetricsF(font()).lineSpacing();
}

int QuelboRunOutputView::visibleRows() const
{
    return std::max(1, int((viewport()->height() - 2 * textMargin) / rowHeight()));
}

const QString &QuelboRunOutputView::cutLineNote()
{
    static const QString note = QStringLiteral(" \u2026 (long line cut here; Copy takes all of it)");
    return note;
}

qsizetype QuelboRunOutputView::shownLength(qint64 line) const
{
    const QStringView text = store_.text(line);
    if (text.size() <= shownLineCharacters)
        return text.size();
    // Never between the halves of a surrogate pair.
    return text[shownLineCharacters].isLowSurrogate() ? shownLineCharacters - 1 : shownLineCharacters;
}

double QuelboRunOutputView::textWidth() const
{
    return std::max(1, viewport()->width() - 2 * textMargin);
}

const QTextLayout &QuelboRunOutputView::layout(qint64 line)
{
    // Lines laid out at another width (the view made narrow before the
    // dock placed it, or resized while hidden) wrap anew.
    if (textWidth() != layoutWidth_) {
        forgetLayouts();
        layoutWidth_ = textWidth();
    }
    std::unique_ptr<QTextLayout> &slot = layouts_[line];
    const QStringView text = store_.text(line);
    const QStringView shown = text.first(shownLength(line));
    const bool cut = shown.size() < text.size();
    // A long line that grows past its cut keeps its layout.
    const qsizetype laidOut = shown.size() + (cut ? cutLineNote().size() : 0);
    if (slot && slot->text().size() == laidOut && QStringView(slot->text()).first(shown.size()) == shown)
        return *slot;
    slot = std::make_unique<QTextLayout>(cut ? shown.toString() + cutLineNote() : shown.toString(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    slot->setTextOption(option);
    slot->setCacheEnabled(true);
    const double width = layoutWidth_;
    const double height = rowHeight();
    int row = 0;
    slot->beginLayout();
    for (QTextLine textLine = slot->createLine(); textLine.isValid(); textLine = slot->createLine()) {
        textLine.setLineWidth(width);
        textLine.setPosition(QPointF(0, row++ * height));
    }
    slot->endLayout();
    ++layoutCount_;
    return *slot;
}

int QuelboRunOutputView::rows(qint64 line)
{
    return std::max(1, layout(line).lineCount());
}

void QuelboRunOutputView::forgetLayouts()
{
    layouts_.clear();
}

void QuelboRunOutputView::updateScrollRange()
{
    const qint64 first = store_.firstLine();
    const qint64 last = store_.lastLine();
    if (layouts_.size() > keptLayouts) {
        // Only what is in sight and the tail are painted again soon.
        const qint64 from = topLine_ - 64, to = topLine_ + 4 * visibleRows() + 64;
        std::erase_if(layouts_, [&](const auto &entry) {
            return entry.first < first || entry.first > last || ((entry.first < from || entry.first > to) && entry.first < last - 4 * visibleRows());
        });
    }
    const auto tail = QuelboRunTextGeometry::tailPosition(store_.count(), visibleRows(),
                                                          [&](qint64 back) { return rows(last - back); });
    tailLine_ = last - tail.line;
    tailRow_ = tail.row;
    if (topLine_ < first)
        topLine_ = first, topRow_ = 0;
    if (topLine_ > tailLine_ || (topLine_ == tailLine_ && topRow_ > tailRow_))
        topLine_ = tailLine_, topRow_ = tailRow_;
    settingBar_ = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, int(tailLine_ - first));
    bar->setPageStep(visibleRows());
    bar->setSingleStep(1);
    bar->setValue(int(topLine_ - first));
    settingBar_ = false;
}

bool QuelboRunOutputView::followsTail() const
{
    return topLine_ > tailLine_ || (topLine_ == tailLine_ && topRow_ >= tailRow_);
}

void QuelboRunOutputView::scrollToTail()
{
    setTop(tailLine_, tailRow_);
}

void QuelboRunOutputView::setTop(qint64 line, int row)
{
    topLine_ = line;
    topRow_ = row;
    settingBar_ = true;
    verticalScrollBar()->setValue(int(topLine_ - store_.firstLine()));
    settingBar_ = false;
    viewport()->update();
}

void QuelboRunOutputView::scrollRows(qint64 delta)
{
    qint64 line = topLine_;
    qint64 row = topRow_ + delta;
    while (row < 0 && line > store_.firstLine())
        row += rows(--line);
    row = std::max<qint64>(row, 0);
    while (line < tailLine_ && row >= rows(line))
        row -= rows(line++);
    if (line >= tailLine_) {
        line = tailLine_;
        row = std::min<qint64>(row, tailRow_);
    }
    setTop(line, int(row));
}

void QuelboRunOutputView::scrollContentsBy(int, int)
{
    // The scroll bar moved by the user: its value is the line at the top.
    if (!settingBar_) {
        topLine_ = store_.firstLine() + verticalScrollBar()->value();
        topRow_ = topLine_ == tailLine_ ? tailRow_ : 0; // at the bottom: the tail, followed again
    }
    viewport()->update();
}

void QuelboRunOutputView::resizeEvent(QResizeEvent *event)
{
    const bool following = followsTail();
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange(); // laid out anew at the new width as it is measured
    if (following)
        scrollToTail();
}

void QuelboRunOutputView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        const bool following = followsTail();
        forgetLayouts();
        updateScrollRange();
        if (following)
            scrollToTail();
    }
}

void QuelboRunOutputView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const double height = rowHeight();
    const QPalette colours = palette();
    const auto [from, to] = std::minmax(anchor_, cursor_);
    const bool selected = from != to;
    const double space = QFontMetricsF(font()).horizontalAdvance(u' ');
    double y = textMargin - topRow_ * height;
    for (qint64 line = topLine_; line <= store_.lastLine() && y < viewport()->height(); ++line) {
        const QTextLayout &laidOut = layout(line);
        QList<QTextLayout::FormatRange> selection;
        if (selected && from.line <= line && line <= to.line) {
            // A selection past a long line's cut takes in the note that stands for the rest.
            const qsizetype length = laidOut.text().size();
            const qsizetype shown = shownLength(line);
            const auto column = [&](qsizetype at) { return at > shown ? length : at; };
            const qsizetype start = line == from.line ? column(from.column) : 0;
            const qsizetype end = line == to.line ? column(to.column) : length;
            QTextLayout::FormatRange range;
            range.start = int(start);
            range.length = int(end - start);
            range.format.setBackground(colours.color(QPalette::Highlight));
            range.format.setForeground(colours.color(QPalette::HighlightedText));
            if (range.length > 0)
                selection.append(range);
            if (line < to.line) {
                // The line break is selected too: a space's width after the text shows it.
                const QTextLine lastRow = laidOut.lineAt(laidOut.lineCount() - 1);
                painter.fillRect(QRectF(textMargin + lastRow.naturalTextWidth(), y + lastRow.y(), space, height),
                                 colours.color(QPalette::Highlight));
            }
        }
        if (const qsizetype shown = shownLength(line); shown < laidOut.text().size()) {
            QTextLayout::FormatRange note;
            note.start = int(shown);
            note.length = int(laidOut.text().size() - shown);
            note.format.setForeground(colour(QuelboRunLine::Kind::secondary));
            selection.prepend(note);
        }
        painter.setPen(colour(store_.kind(line)));
        laidOut.draw(&painter, QPointF(textMargin, y), selection);
        y += std::max(1, laidOut.lineCount()) * height;
    }
}

// --- Selection and input --------------------------------------------------

QuelboRunOutputView::Position QuelboRunOutputView::positionAt(QPoint point)
{
    const double height = rowHeight();
    const double y = point.y() - textMargin;
    const int wanted = (y < 0 ? 0 : int(y / height)) + topRow_ + 1;
    QList<int> shown;
    int covered = 0;
    for (qint64 line = topLine_; line <= store_.lastLine() && covered < wanted; ++line) {
        shown.append(rows(line));
        covered += shown.last();
    }
    const auto hit = QuelboRunTextGeometry::rowAt(shown, topRow_, y, height);
    const qint64 line = topLine_ + hit.line;
    const QTextLayout &laidOut = layout(line);
    const QTextLine row = laidOut.lineAt(std::min(hit.row, laidOut.lineCount() - 1));
    qsizetype column = row.isValid() ? row.xToCursor(point.x() - textMargin) : 0;
    if (column > shownLength(line))
        column = store_.text(line).size(); // on the note after a long line's cut: its end
    if (line == store_.lastLine() && y >= (covered - topRow_) * height)
        column = store_.text(line).size(); // below the text: its end
    return {line, column};
}

QString QuelboRunOutputView::selectedText() const
{
    const auto [from, to] = std::minmax(anchor_, cursor_);
    return store_.text(from, to);
}

void QuelboRunOutputView::selectAll()
{
    anchor_ = {store_.firstLine(), 0};
    cursor_ = {store_.lastLine(), store_.text(store_.lastLine()).size()};
    viewport()->update();
}

void QuelboRunOutputView::copy() const
{
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void QuelboRunOutputView::selectTo(Position position)
{
    if (position == cursor_)
        return;
    cursor_ = position;
    viewport()->update();
}

bool QuelboRunOutputView::event(QEvent *event)
{
    // The text's own keys win over the window's shortcuts while it has focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll || key == QKeySequence::MoveToStartOfDocument
            || key == QKeySequence::MoveToEndOfDocument) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void QuelboRunOutputView::keyPressEvent(QKeyEvent *event)
{
    const int page = std::max(1, visibleRows() - 1);
    if (event == QKeySequence::Copy)
        copy();
    else if (event == QKeySequence::SelectAll)
        selectAll();
    else if (event == QKeySequence::MoveToStartOfDocument)
        setTop(store_.firstLine(), 0);
    else if (event == QKeySequence::MoveToEndOfDocument)
        scrollToTail();
    else if (event->key() == Qt::Key_Up)
        scrollRows(-1);
    else if (event->key() == Qt::Key_Down)
        scrollRows(1);
    else if (event->key() == Qt::Key_PageUp)
        scrollRows(-page);
    else if (event->key() == Qt::Key_PageDown)
        scrollRows(page);
    else
        return QAbstractScrollArea::keyPressEvent(event);
    event->accept();
}

void QuelboRunOutputView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const Position at = positionAt(event->position().toPoint());
    if (sinceDoubleClick_.isValid() && sinceDoubleClick_.elapsed() < QApplication::doubleClickInterval()) {
        // A third click takes the whole line.
        sinceDoubleClick_.invalidate();
        anchor_ = {at.line, 0};
        selectTo({at.line, store_.text(at.line).size()});
        return;
    }
    if (!(event->modifiers() & Qt::ShiftModifier))
        anchor_ = at;
    cursor_ = at;
    selecting_ = true;
    dragPoint_ = event->position().toPoint();
    viewport()->update();
}

void QuelboRunOutputView::mouseMoveEvent(QMouseEvent *event)
{
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(event);
    dragPoint_ = event->position().toPoint();
    selectTo(positionAt(dragPoint_));
    // Past the top or bottom edge the text scrolls on while the button is held.
    if (dragPoint_.y() < 0 || dragPoint_.y() > viewport()->height())
        autoScroll_.start(autoScrollMilliseconds, this);
    else
        autoScroll_.stop();
}

void QuelboRunOutputView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    selecting_ = false;
    autoScroll_.stop();
    QClipboard *clipboard = QApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void QuelboRunOutputView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const Position at = positionAt(event->position().toPoint());
    const auto [start, end] = QuelboRunTextGeometry::wordAt(store_.text(at.line), at.column);
    anchor_ = {at.line, start};
    selectTo({at.line, end});
    selecting_ = false;
    sinceDoubleClick_.start();
}

void QuelboRunOutputView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != autoScroll_.timerId())
        return QAbstractScrollArea::timerEvent(event);
    const double height = rowHeight();
    const int y = dragPoint_.y();
    // The further past the edge, the faster.
    if (y < 0)
        scrollRows(-1 - qint64(-y / height));
    else if (y > viewport()->height())
        scrollRows(1 + qint64((y - viewport()->height()) / height));
    selectTo(positionAt(QPoint(dragPoint_.x(), std::clamp(y, 0, viewport()->height() - 1))));
}

void QuelboRunOutputView::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    if (!pixels.isNull())
        wheelRows_ -= pixels.y() / rowHeight();
    else
        wheelRows_ -= event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines();
    const qint64 rowsNow = qint64(wheelRows_);
    wheelRows_ -= double(rowsNow);
    if (rowsNow != 0)
        scrollRows(rowsNow);
    event->accept();
}

void QuelboRunOutputView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(tr("&Copy"), this, &QuelboRunOutputView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu.addSeparator();
    QAction *all = menu.addAction(tr("Select All"), this, &QuelboRunOutputView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(store_.characterCount() > 0);
    menu.exec(event->globalPos());
}

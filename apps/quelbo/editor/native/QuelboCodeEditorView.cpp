/*
 * Implements the code editing widget on top of QPlainTextEdit: typing, multiple carets, undo with
 * carets, completion and painted carets. A key is turned by the typing rules or line commands into
 * an action with ranges, which is carried out as one edit block; the document's change signal then
 * updates the cached text, the map of cuts and the text revision before listeners hear of it. Two
 * kinds of offsets run through the code: those of the shown text, and those of the file's text
 * without the cuts, with pieces_ translating between them. Edits that keep several carets apply
 * their new selections first and call noteUndoStep after, because undo and redo find the
 * selections by the document's step count. The flags settingSelection_ and performingTyping_ tell
 * the selection handler which caret moves are the class's own.
 */
#include "QuelboCodeEditorView.h"

#include "QuelboWrappingTextLayout.h"

#include "apps/quelbo/editor/core/QuelboLineCommands.h"
#include "apps/quelbo/editor/core/QuelboOutlineSymbol.h"
#include "apps/quelbo/editor/core/QuelboEditorText.h"
#include "apps/quelbo/editor/core/QuelboTypingRules.h"
#include "apps/quelbo/editor/common/QuelboMarkerColors.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxLabel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStyleHints>
#include <QCollator>
#include <QCompleter>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

using Range = QuelboTextRange;

// Takes a whole code point, not a UTF-16 unit, so letters outside the basic plane count as well.
bool isDocumentWordUnit(char32_t codePoint)
{
    return codePoint == U'_' || QChar::isLetterOrNumber(codePoint);
}

// Maximal runs of letters, numbers and "_" of at least two characters.
QSet<QString> documentWords(const QString &text)
{
    QSet<QString> words;
    qsizetype start = -1;
    qsizetype i = 0;
    const qsizetype length = text.size();
    // Ends the current run at the given offset, with start at -1 meaning that no run is open. In
    // "a foo_1" the run "a" is dropped for its length of one and "foo_1" is kept.
    auto finish = [&](qsizetype end) {
        if (start >= 0 && end - start >= 2)
            words.insert(text.mid(start, end - start));
        start = -1;
    };
    while (i < length) {
        char32_t cp = text[i].unicode();
        qsizetype width = 1;
        // A surrogate pair is judged as one character and stepped over by two units. Half a pair
        // standing alone is no letter and ends the run.
        if (QChar::isHighSurrogate(cp) && i + 1 < length && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        if (isDocumentWordUnit(cp)) {
            if (start < 0)
                start = i;
        } else {
            finish(i);
        }
        i += width;
    }
    // A word that reaches the end of the text has no separator after it to close it.
    finish(length);
    return words;
}

// A pause longer than this ends a run of typing: the next key starts a new
// undo step.
constexpr qint64 typingRunPauseMs = 1000;

// Milliseconds since the first call. Only differences between two results mean anything, which is
// enough to measure the pause between keys.
qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The empty string has to be ruled out by itself, because all_of is true for it.
bool isSpace(const QString &typed)
{
    return !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isSpace(); });
}

// The keys that drop the list of virtual carets before they act. Escape is among them, so it
// brings the editor back to a single caret.
bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// The mark of a cut of the plain mode: a property of the line break's
// character format. The document's undo records keep a removed character's
// format, so a cut taken away and brought back by undo is a cut again.
constexpr int cutProperty = QTextFormat::UserProperty + 0x51;

// Passed to insertBlock as the character format of the new block, where followsCut looks for the
// mark.
QTextCharFormat cutFormat()
{
    QTextCharFormat format;
    format.setProperty(cutProperty, true);
    return format;
}

// Whether the line break before a block is a cut (a block's character
// format is that of the break before it).
bool followsCut(const QTextBlock &block) { return block.position() > 0 && block.charFormat().boolProperty(cutProperty); }

// Text typed or pasted takes no format from the characters around it: a
// line break typed in an emptied piece would otherwise become a cut.
void insertPlain(QTextCursor &cursor, const QString &text) { cursor.insertText(text, QTextCharFormat()); }

} // namespace

QuelboCodeEditorView::QuelboCodeEditorView(QWidget *parent) : QPlainTextEdit(parent)
{
    // The document comes first: the undo setting below is forwarded to the current document, and
    // observeDocumentChanges connects to whichever one is shown at that moment.
    setDocument(makeDocument());
    setObjectName(QStringLiteral("Quelbo.NativeCodeEditor"));
    setAccessibleName(QStringLiteral("Code Editor"));
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    // The carets (the platform's and the extra ones) are drawn by this class,
    // in the theme's insertion-point colour.
    setCursorWidth(0);
    caretColor_ = palette().color(QPalette::Text);

    blinkTimer_ = new QTimer(this);
    // The flash time covers a full cycle, so the caret changes state at half of it: 1000 ms gives
    // 500 ms shown and 500 ms hidden. The 530 ms is only a starting value, since restartBlink does
    // not run the timer while the flash time is zero.
    blinkTimer_->setInterval(QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2 : 530);
    connect(blinkTimer_, &QTimer::timeout, this, [this] {
        caretShown_ = !caretShown_;
        viewport()->update();
    });
    // The caret blinks at the application's rate, as Qt's own text fields
    // do, and holds still, shown, while that is zero: the application's
    // carets rest once the user has left them alone (QuelboCaretRest).
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this, [this](int rate) {
        // A rate of zero leaves the interval alone; restartBlink then stops the timer and leaves
        // the caret shown.
        if (rate > 0)
            blinkTimer_->setInterval(rate / 2);
        restartBlink();
    });

    observeDocumentChanges();
    // A selection change made by the widget itself (a click, an arrow key,
    // plain typing) ends the cursor list and the expansion walk.
    auto platformSelectionChange = [this] {
        // The caret moved by other means than typing: the run of typing ends.
        if (!performingTyping_)
            typingRun_.kind = TypingRun::none;
        // While settingSelection_ is set the move comes from this class, which has put its own
        // lists in order already. Clearing them here would throw away the carets being set. The
        // blink and the signal below follow in both cases.
        if (!settingSelection_) {
            if (!isApplyingVirtualSelection && !virtualSelections.isEmpty()) {
                virtualSelections.clear();
                viewport()->update();
            }
            if (!additionalSelections_.isEmpty()) {
                additionalSelections_.clear();
                refreshExtraSelections();
            }
            if (!isApplyingSelectionExpansion)
                clearExpansion();
        }
        restartBlink();
        Q_EMIT selectionDidChange();
    };
    // One user action can raise both signals, for example a click that moves the caret and drops a
    // selection. A listener of selectionDidChange must therefore cope with being told twice.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, platformSelectionChange);
    connect(this, &QPlainTextEdit::selectionChanged, this, platformSelectionChange);

    completionModel_ = new QStringListModel(this);
    completer_ = new QCompleter(completionModel_, this);
    completer_->setWidget(this);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    // completionCandidates ranks the words with the best match first, an order the completer must
    // not take for an alphabetical one.
    completer_->setModelSorting(QCompleter::UnsortedModel);
    completer_->setMaxVisibleItems(12);
    completer_->setWrapAround(false);
    completer_->popup()->setObjectName(QStringLiteral("Quelbo.NativeCompletionList"));
    // The accepted word goes in for good with the caret after it. Forgetting the step count
    // afterwards keeps the next completion from joining this one's undo step.
    connect(completer_, qOverload<const QString &>(&QCompleter::activated), this, [this](const QString &word) {
        insertCompletion(word, completionRange_, true);
        completionUndoSteps_.reset();
    });
    // Moving through the list puts each highlighted entry into the text.
    connect(completer_, qOverload<const QModelIndex &>(&QCompleter::highlighted), this, [this](const QModelIndex &index) {
        // Preselecting the first entry also raises this signal. Without the flag, just opening the
        // list would write a word into the text.
        if (!openingCompletionList_ && index.isValid()) {
            movedInCompletionList_ = true;
            insertCompletion(index.data().toString(), completionRange_, false);
        }
    });
}

QuelboCodeEditorView::~QuelboCodeEditorView()
{
    // The widget deletes the kept documents after this class is gone: their
    // end must not reach the records here.
    for (auto document = hiddenUndoRecords_.keyBegin(); document != hiddenUndoRecords_.keyEnd(); ++document)
        disconnect(*document, &QObject::destroyed, this, nullptr);
}

// Connects to the document shown now and keeps the connections, so that showTextDocument can drop
// them again. Call it once for a document that has just been shown; a second call would patch the
// cached text twice for one edit.
void QuelboCodeEditorView::observeDocumentChanges()
{
    documentConnections_ << connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        if (removed || added) {
            // An invalid cache is left as it is, because the next call of text() copies the whole
            // document anyway. The cache, the cuts and the revision are brought up to date before
            // textDidChange, so a listener reads the new state.
            if (textValid_)
                patchCachedText(position, removed, added);
            if (pieced_)
                notePieceChange(position, removed, added);
            noteTextChange(position, added);
            Q_EMIT textDidChange();
        }
    });
    // A step that is not ours drops the records of the steps it replaces.
    documentConnections_ << connect(document(), &QTextDocument::undoCommandAdded, this, [this] {
        // The keys of undoRecords_ are step counts. With records at 3 and 5 and a new step that
        // brings the count to 4, the one at 5 belongs to a step that can no longer be redone and
        // goes, while the one at 3 stays. The record of the new step itself is written later, by
        // noteUndoStep.
        const int count = document()->availableUndoSteps();
        for (auto it = undoRecords_.begin(); it != undoRecords_.end();) {
            if (it.key() >= count)
                it = undoRecords_.erase(it);
            else
                ++it;
        }
    });
}

// The text is taken as the document's shown text without a comparison, so the caller must pass
// exactly that, with "\n" as line break.
void QuelboCodeEditorView::primeText(const QString &text)
{
    // A private copy with room to grow, made while loading: the loaded text
    // is shared with the dirty tracker's baseline, and the first keystroke
    // would otherwise copy the whole document.
    cachedText_ = text;
    // Reserving is what detaches the copy from the shared string. A text of 16000 units gets room
    // for 16000 + 1000 + 1024 = 18024.
    cachedText_.reserve(text.size() + text.size() / 16 + 1024);
    textValid_ = true;
}

// ---- Text and selection ------------------------------------------------------

namespace {

// Process-wide, so revisions of different views and documents never meet.
qint64 nextTextRevision()
{
    // Counts up from 1 and hands out no number twice, so equal revisions mean the same state of
    // the same text.
    static qint64 revision = 0;
    return ++revision;
}

} // namespace

void QuelboCodeEditorView::noteTextChange(int position, int added)
{
    // Changes between two reports add up: the unchanged ends are the
    // shortest any of them left.
    const qsizetype length = textLength();
    // Both ends are measured in the text after the edit. Three characters typed at 10 into a text
    // that is then 100 long leave a prefix of 10 and a suffix of 100 - 13 = 87. The clamps keep
    // the two from overlapping when a change is reported beyond the end.
    const qsizetype prefix = std::clamp<qsizetype>(position, 0, length);
    const qsizetype suffix = std::clamp<qsizetype>(length - (qsizetype(position) + added), 0, length - prefix);
    if (!pendingChange_)
        pendingChange_ = QuelboDocumentTextChange{textRevision_, 0, prefix, suffix};
    else {
        // If two characters are then deleted at 50, the length is 98 and that edit alone leaves 50
        // and 48. Together with the first edit the report says 10 and 48: whatever lies between
        // may have changed.
        pendingChange_->unchangedPrefix = std::min(pendingChange_->unchangedPrefix, prefix);
        pendingChange_->unchangedSuffix = std::min(pendingChange_->unchangedSuffix, suffix);
    }
    // Comes last, since the pending change above must store the revision that was valid before the
    // edit.
    textRevision_ = nextTextRevision();
}

// Hands over the changes gathered since the previous call and starts afresh. With no edit in
// between, both revisions in the result are equal and the whole text counts as unchanged prefix.
QuelboDocumentTextChange QuelboCodeEditorView::takeTextChange()
{
    QuelboDocumentTextChange change = pendingChange_.value_or(
        QuelboDocumentTextChange{textRevision_, textRevision_, textLength(), 0});
    // The pending change was stored with 0 here. The final revision is known only now, after the
    // last of the edits.
    change.revision = textRevision_;
    pendingChange_.reset();
    return change;
}

// ---- Pieces of the plain mode -------------------------------------------------

QuelboPieceMap QuelboCodeEditorView::readPieces(const QTextDocument *document)
{
    // A cut is named by the offset of its line break, one before the block that follows. With ten
    // characters in the first block the second begins at 11 and the cut is 10. The blocks come in
    // document order, so the list is ascending.
    QList<qsizetype> cuts;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (followsCut(block))
            cuts.append(block.position() - 1);
    }
    return QuelboPieceMap(std::move(cuts));
}

// Turns the plain mode on or off and reads the cuts already in the document. pieced_ can be true
// with pieces_ empty, when no line is cut; code that asks about cuts tests pieces_, code that
// brings in new text tests pieced_.
void QuelboCodeEditorView::setPieced(bool pieced)
{
    pieced_ = pieced;
    pieces_ = pieced ? readPieces(document()) : QuelboPieceMap();
}

void QuelboCodeEditorView::notePieceChange(int position, int removed, int added)
{
    // A change reported beyond the end (a whole new text) is read again whole.
    if (qsizetype(position) + added > textLength()) {
        pieces_ = readPieces(document());
        return;
    }
    // Only breaks inside the inserted text are looked up here. If five characters go in at 100
    // with a cut as the third, the new block starts at 103 and the cut is 102.
    QList<qsizetype> cuts;
    for (QTextBlock block = document()->findBlock(position); block.isValid() && block.position() <= position + added;
         block = block.next()) {
        // The block that contains or starts at the position is skipped: the break before it is
        // older than the edit and already in the map.
        if (block.position() > position && followsCut(block))
            cuts.append(block.position() - 1);
    }
    pieces_.noteEdit(position, removed, added, cuts);
}

// Writes a range of the shown text at the cursor, replacing the character at each cut by a marked
// line break. The range and the map's cuts are both offsets into shown. For "abc", a cut at 3 and
// "def", it inserts "abc", a marked break and "def".
void QuelboCodeEditorView::insertShown(QTextCursor &cursor, QStringView shown, Range range, const QuelboPieceMap &map)
{
    const auto &cuts = map.cuts();
    qsizetype from = range.location;
    // The binary search relies on the cuts being in ascending order. Cuts before the range are
    // passed over, and one at its end is left out.
    for (auto cut = std::lower_bound(cuts.begin(), cuts.end(), range.location); cut != cuts.end() && *cut < range.end(); ++cut) {
        if (*cut > from)
            insertPlain(cursor, shown.mid(from, *cut - from).toString());
        // The break is inserted as a block rather than as "\n", because insertPlain would give it
        // an empty format and the mark would be lost.
        cursor.insertBlock(QTextBlockFormat(), cutFormat());
        from = *cut + 1;
    }
    if (range.end() > from)
        insertPlain(cursor, shown.mid(from, range.end() - from).toString());
}

void QuelboCodeEditorView::appendShownText(QStringView shown, qsizetype shownOffset, const QuelboPieceMap &map)
{
    // One edit for the layout: its pieces are laid out when they are
    // painted, not each as it comes in.
    QTextCursor cursor(document());
    // Text goes in from shownOffset to the end of shown. The map must be the one for the whole of
    // shown, not for the part being added.
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    insertShown(cursor, shown, {shownOffset, shown.size() - shownOffset}, map);
    cursor.endEditBlock();
}

// Without cuts the shown text is the file's text, so it is handed out as it is.
QString QuelboCodeEditorView::fileText() const { return pieces_.isEmpty() ? text() : pieces_.fileText(text()); }

// Takes a range of the shown text and returns what the file has there, without the breaks of the
// cuts.
QString QuelboCodeEditorView::fileTextIn(Range shown) const
{
    return pieces_.isEmpty() ? textIn(shown) : pieces_.fileText(text(), clamped(shown));
}

// Moves bare carets off a cut, so that the deletion that follows takes a character of the file and
// not the break that is only on screen. With a cut at 10, a caret at 11 goes back to 10 and a
// caret at 10 goes forward to 11.
void QuelboCodeEditorView::stepOverCuts(bool forward)
{
    if (pieces_.isEmpty())
        return;
    QList<Range> selections = activeSelections();
    bool moved = false;
    for (Range &range : selections) {
        // A selection already says what is to be deleted, so its ends stay.
        if (!range.isEmpty())
            continue;
        // A loop, because several cuts can stand next to each other once the text between them has
        // been deleted. The test for 0 comes before the look at the character in front.
        while (forward ? pieces_.isCut(range.location) : range.location > 0 && pieces_.isCut(range.location - 1)) {
            range.location += forward ? 1 : -1;
            moved = true;
        }
    }
    // Applying the selections redraws and emits signals, which is needless when no caret stood at
    // a cut.
    if (moved)
        applySelections(selections);
}

void QuelboCodeEditorView::stepCaretOverCut(bool forward, bool extending)
{
    // Beside a cut the caret first steps over it, so that the arrow key
    // moves by a character of the file and never stands still.
    QTextCursor cursor = textCursor();
    // An arrow key without Shift only collapses a selection to one of its ends, so there is no cut
    // to step over. With Shift the moving end is stepped and the anchor stays.
    if (pieces_.isEmpty() || (cursor.hasSelection() && !extending))
        return;
    const int position = cursor.position();
    if (forward ? !pieces_.isCut(position) : position == 0 || !pieces_.isCut(position - 1))
        return;
    cursor.setPosition(forward ? position + 1 : position - 1, extending ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
}

// Widens a shown range to whole lines of the file and returns it in shown offsets. Take "abc", a
// cut at 3, "def", a line break at 7 and "g": a caret at 5 gives location 0 and length 7, or 8
// with the break.
Range QuelboCodeEditorView::fileLinesAround(Range shown, bool withBreak) const
{
    shown = clamped(shown);
    QTextBlock first = document()->findBlock(int(shown.location));
    // Ends at the document's first block at the latest, as followsCut is false at position 0.
    while (followsCut(first))
        first = first.previous();
    QTextBlock last = document()->findBlock(int(shown.end()));
    while (last.next().isValid() && followsCut(last.next()))
        last = last.next();
    // A block's length counts the line break after it (or the document's end).
    qsizetype end = last.position() + last.length() - 1;
    // The last line of the document has no break after it to include.
    if (withBreak && last.next().isValid())
        ++end;
    return {first.position(), end - first.position()};
}

// True when a file line touched by a selection is shown in pieces, even if the cut is far from the
// caret. A rule that reads the line's start would otherwise see only the start of a piece.
bool QuelboCodeEditorView::selectionsMeetCuts(const QList<Range> &selections) const
{
    if (pieces_.isEmpty())
        return false;
    return std::any_of(selections.begin(), selections.end(), [this](const Range &selection) {
        const Range lines = fileLinesAround(selection, false);
        // More cuts before the end of the lines than before their start means that at least one
        // lies within them.
        return pieces_.cutsBefore(lines.end()) > pieces_.cutsBefore(lines.location);
    });
}

// Lets Home and End work in two steps: the first press goes to the edge of the visible line, the
// next one to the edge of the file's line. False means that nothing was moved and the widget
// should handle the key.
bool QuelboCodeEditorView::moveToFileLineEdge(bool end, bool extending)
{
    QTextCursor cursor = textCursor();
    QTextCursor widgetMove = cursor;
    // The widget's own move is tried on a copy. If that would move the caret, the first step is
    // still to be done and is left to the widget.
    widgetMove.movePosition(end ? QTextCursor::EndOfLine : QTextCursor::StartOfLine);
    if (widgetMove.position() != cursor.position())
        return false;
    const Range line = fileLinesAround({cursor.position(), 0}, false);
    const qsizetype target = end ? line.end() : line.location;
    if (target == cursor.position())
        return false;
    cursor.setPosition(int(target), extending ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

// Carries out edits given in offsets of the file's text, in ascending order and without overlap.
// The selections afterwards are in file offsets too, counted in the text after the edits; an empty
// list keeps the selections as they were.
void QuelboCodeEditorView::applyFileEdits(const QList<UndoEdit> &edits, const QList<Range> &selectionsAfter)
{
    if (isReadOnly())
        return;
    const QList<Range> before = activeSelections();
    // Only the characters that change are touched: a command that rewrites
    // a whole line of megabytes to add two characters adds two characters,
    // and the cuts around them stay where they were.
    QList<UndoEdit> changes;
    for (const UndoEdit &edit : edits) {
        const QString old = pieces_.fileText(text(), pieces_.shownRange(edit.range));
        const QString &now = edit.replacement;
        // For "foo" becoming "  foo" the head is 0 and the tail 3, which leaves an insertion of
        // two spaces and no removal.
        const qsizetype shorter = std::min(old.size(), now.size());
        qsizetype head = 0;
        while (head < shorter && old[head] == now[head])
            ++head;
        qsizetype tail = 0;
        // The tail may use only what the head has left over, or the two would count the same
        // characters twice. For "aa" becoming "aaa" the head is 2 and the tail 0, so one "a" is
        // inserted.
        while (tail < shorter - head && old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        // An edit that changes nothing is dropped. If that holds for the whole list, the document
        // is not touched and no undo step is noted.
        if (head == old.size() && head == now.size())
            continue;
        // Never split a surrogate pair between the kept and the changed text.
        if (head > 0 && old[head - 1].isHighSurrogate())
            --head;
        if (tail > 0 && old[old.size() - tail].isLowSurrogate())
            --tail;
        changes.append({{edit.range.location + head, old.size() - head - tail}, now.mid(head, now.size() - head - tail)});
    }
    if (!changes.isEmpty()) {
        // From the last to the first: an edit moves nothing before it, so
        // the map still places the earlier ones.
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        for (qsizetype i = changes.size() - 1; i >= 0; --i) {
            const Range shown = pieces_.shownRange(changes[i].range);
            cursor.setPosition(int(shown.location));
            cursor.setPosition(int(shown.end()), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            // The replacement can itself be too long for one piece, so it is cut in its own right.
            // The map returned counts from the start of the replacement, as insertShown expects.
            const QuelboPieceMap::Cut cut = QuelboPieceMap::cut(changes[i].replacement);
            insertShown(cursor, cut.shown, {0, cut.shown.size()}, cut.map);
        }
        cursor.endEditBlock();
    }
    // By now the change signal has updated pieces_, and that is the map needed for offsets of the
    // edited text.
    QList<Range> after;
    for (const Range &selection : selectionsAfter)
        after.append(pieces_.shownRange(selection));
    applySelections(after.isEmpty() ? before : after);
    // After applySelections, because the record stores the selections active at this moment as the
    // ones redo brings back.
    if (!changes.isEmpty())
        noteUndoStep(before);
    ensureCursorVisible();
}

// Runs a typing rule on the file's text around the selections and translates the result back. The
// rule sees a window of whole file lines and offsets relative to it, so each range it returns must
// have the window's start added.
void QuelboCodeEditorView::performOnFileText(const TypingRule &rule, TypingRun run)
{
    using Kind = QuelboTypingAction::Kind;
    if (isReadOnly())
        return;
    // The rule reads only the lines the selections stand on, and the line
    // before them, so that Backspace at a line's start has the line break
    // before it to take: a keystroke copies those lines, not the file.
    const QList<Range> shownSelections = activeSelections();
    // The two start values are crossed over on purpose, so that the first selection sets both. The
    // result is the span from the first to the last selection, including lines in between.
    qsizetype from = textLength();
    qsizetype to = 0;
    for (const Range &selection : shownSelections) {
        from = std::min(from, selection.location);
        to = std::max(to, selection.end());
    }
    Range window = fileLinesAround({from, std::max<qsizetype>(0, to - from)}, false);
    // The offset one before the window is the line break of the line above, and widening from
    // there takes in that whole line.
    if (window.location > 0)
        window = fileLinesAround({window.location - 1, window.end() - window.location + 1}, false);
    // With a window that starts at file offset 1000, a caret at 1010 is passed as 10, and a 12 in
    // the answer means 1012.
    const qsizetype base = pieces_.fileOffset(window.location);
    QList<Range> selections;
    for (const Range &selection : shownSelections) {
        const Range file = pieces_.fileRange(selection);
        selections.append({file.location - base, file.length});
    }
    const auto inFile = [base](Range range) { return Range{range.location + base, range.length}; };
    const QuelboTypingAction action = rule(pieces_.fileText(text(), window), selections);
    switch (action.kind) {
    case Kind::nothing:
        break;
    case Kind::platform:
        // The widget's own deletion of a character or a selection, which
        // steps over cuts by itself.
        perform(action, run);
        break;
    case Kind::moveSelections: {
        QList<Range> moved;
        for (const Range &selection : action.selections)
            moved.append(pieces_.shownRange(inFile(selection)));
        applySelections(moved);
        break;
    }
    case Kind::change:
        applyFileEdits({{inFile(action.change.range), action.change.replacement}}, {inFile(action.change.selection)});
        break;
    case Kind::replacements: {
        QList<UndoEdit> edits;
        QList<Range> after;
        // The rule's ranges count in the old text, but the selections are wanted in the new one.
        // delta adds up how much the earlier pieces have grown or shrunk. This needs the pieces in
        // ascending order.
        qsizetype delta = 0;
        for (const SelectionReplacement &piece : action.replacements) {
            edits.append({inFile(piece.range), piece.text});
            after.append({base + piece.range.location + delta + piece.selectedOffset, piece.selectedLength});
            delta += piece.text.size() - piece.range.length;
        }
        applyFileEdits(edits, after);
        break;
    }
    }
    // No run continues from here, not even one that perform() has just begun. The next key does
    // not join this edit.
    typingRun_.kind = TypingRun::none;
}

QMimeData *QuelboCodeEditorView::createMimeDataFromSelection() const
{
    // What is copied is the file's text: the cuts stay on screen.
    if (pieces_.isEmpty() || !textCursor().hasSelection())
        return QPlainTextEdit::createMimeDataFromSelection();
    // Only plain text is offered, built without the breaks of the cuts. The caller takes ownership
    // of the object.
    auto *data = new QMimeData;
    data->setText(fileTextIn(selectedRange()));
    return data;
}

void QuelboCodeEditorView::patchCachedText(int position, int removed, int added)
{
    // An edit touches a few characters: the cached text takes them over
    // instead of copying the whole document out again on every keystroke.
    // A change reported beyond the ends (the document counts a final
    // separator in some) makes the next read copy the whole text.
    const qsizetype length = textLength();
    // The last test compares the sums: a cache of 100 with 2 removed and 5 added must match a
    // document of 103. If any test fails, the cache is marked invalid instead of being patched at
    // a wrong place.
    if (position < 0 || position + qsizetype(removed) > cachedText_.size() || position + qsizetype(added) > length
        || cachedText_.size() - removed + added != length) {
        textValid_ = false;
        return;
    }
    QString inserted;
    if (added > 0) {
        // The signal reports only positions and counts, so the new characters are read from the
        // document, where blocks are separated by U+2029.
        QTextCursor cursor(document());
        cursor.setPosition(position);
        cursor.setPosition(position + added, QTextCursor::KeepAnchor);
        inserted = cursor.selectedText();
        inserted.replace(QChar::ParagraphSeparator, u'\n');
    }
    cachedText_.replace(position, removed, inserted);
}

// Returns the cache itself, which later edits change in place. Whatever is taken from it must be
// used or copied before the document is edited.
const QString &QuelboCodeEditorView::text() const
{
    if (!textValid_) {
        // The raw text keeps non-breaking spaces; blocks are separated by
        // paragraph separators there.
        cachedText_ = document()->toRawText();
        cachedText_.replace(QChar::ParagraphSeparator, u'\n');
        textValid_ = true;
    }
    return cachedText_;
}

// Qt counts the separator that ends the last block, so an empty document has a count of 1 and a
// length of 0 here.
qsizetype QuelboCodeEditorView::textLength() const { return std::max(0, document()->characterCount() - 1); }

QString QuelboCodeEditorView::textIn(Range range) const
{
    range = clamped(range);
    return text().mid(range.location, range.length);
}

// Cuts a range down to the text. With a length of 10, {8, 5} becomes {8, 2} and {15, 3} becomes
// {10, 0}.
Range QuelboCodeEditorView::clamped(Range range) const
{
    const qsizetype length = textLength();
    range.location = std::clamp<qsizetype>(range.location, 0, length);
    range.length = std::clamp<qsizetype>(range.length, 0, length - range.location);
    return range;
}

// A negative anchor gives a cursor without a selection. Otherwise the anchor is set first and the
// caret is then moved with the anchor kept. Callers that select pass the range's end as position,
// so the caret stands at the end.
QTextCursor QuelboCodeEditorView::cursorAt(qsizetype position, qsizetype anchor) const
{
    QTextCursor cursor(document());
    const qsizetype length = textLength();
    if (anchor >= 0)
        cursor.setPosition(int(std::clamp<qsizetype>(anchor, 0, length)));
    else
        cursor.setPosition(int(std::clamp<qsizetype>(position, 0, length)));
    if (anchor >= 0)
        cursor.setPosition(int(std::clamp<qsizetype>(position, 0, length)), QTextCursor::KeepAnchor);
    return cursor;
}

// Start and length only: which end the caret is at is not kept.
Range QuelboCodeEditorView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

QList<Range> QuelboCodeEditorView::selectedRanges() const
{
    // The widget's own selection is first in the list and the additional ones follow, the same
    // order setSelectedRanges takes them in.
    QList<Range> ranges{selectedRange()};
    ranges.append(additionalSelections_);
    return ranges;
}

// Puts another clock in place of the monotonic one for measuring typing pauses. An empty function
// brings the built-in clock back.
void QuelboCodeEditorView::setTypingClock(std::function<qint64()> clock)
{
    typingClock_ = std::move(clock);
}

qint64 QuelboCodeEditorView::typingNow() const
{
    return typingClock_ ? typingClock_() : monotonicMs();
}

// Makes this range the only selection. Virtual carets and the history of expansions are dropped as
// well, unless the caller has set the flag that says it is working on them.
void QuelboCodeEditorView::setSelectedRange(Range range)
{
    if (!isApplyingVirtualSelection)
        virtualSelections.clear();
    if (!isApplyingSelectionExpansion)
        clearExpansion();
    const bool hadAdditional = !additionalSelections_.isEmpty();
    additionalSelections_.clear();
    range = clamped(range);
    // Stops the selection handler from treating this move as one by the user. The handler still
    // passes the change on to listeners.
    settingSelection_ = true;
    setTextCursor(cursorAt(range.end(), range.location));
    settingSelection_ = false;
    if (hadAdditional)
        refreshExtraSelections();
    viewport()->update();
}

void QuelboCodeEditorView::setSelectedRanges(const QList<Range> &ranges)
{
    // There is no such thing as no selection, so an empty list changes nothing.
    if (ranges.isEmpty())
        return;
    if (!isApplyingVirtualSelection)
        virtualSelections.clear();
    if (!isApplyingSelectionExpansion)
        clearExpansion();
    QList<Range> list;
    for (const Range &range : ranges)
        list.append(clamped(range));
    settingSelection_ = true;
    setTextCursor(cursorAt(list.first().end(), list.first().location));
    settingSelection_ = false;
    // The additional selections are stored after the cursor has moved. The widget's signal came
    // too early for them, or not at all if the first range was already selected, which is why
    // selectionDidChange is emitted again below.
    additionalSelections_ = list.mid(1);
    refreshExtraSelections();
    viewport()->update();
    Q_EMIT selectionDidChange();
}

QList<Range> QuelboCodeEditorView::activeSelections() const
{
    // The virtual list counts from two entries on and then holds the widget's own caret too. With
    // fewer, the widget's selection and the additional ones are what edits work on.
    return virtualSelections.size() >= 2 ? virtualSelections : selectedRanges();
}

QList<Range> QuelboCodeEditorView::sortedMergedSelections() const
{
    return QuelboEditEngine::sortedMergedSelections(activeSelections());
}

void QuelboCodeEditorView::clearCursorList(bool redisplay)
{
    if (virtualSelections.isEmpty())
        return;
    virtualSelections.clear();
    if (redisplay)
        viewport()->update();
}

// The history and the range it led to belong together: shrinkSelection trusts the history only
// while that range is still selected.
void QuelboCodeEditorView::clearExpansion()
{
    selectionExpansionHistory.clear();
    expandedSelection.reset();
}

// Clamps and sorts the ranges and picks how to hold them. Two or more real selections become the
// widget's selection plus additional ones; a list with a bare caret in it becomes
// virtualSelections, with the first entry also in the widget; a single range is just the widget's.
void QuelboCodeEditorView::applySelections(const QList<Range> &ranges)
{
    QList<Range> list;
    for (const Range &range : ranges)
        list.append(clamped(range));
    std::stable_sort(list.begin(), list.end(), [](const Range &a, const Range &b) { return a.location < b.location; });
    QList<Range> unique;
    for (const Range &range : list) {
        // Only exact duplicates are removed. Ranges that overlap without being equal both stay.
        if (!unique.contains(range))
            unique.append(range);
    }
    if (unique.isEmpty()) {
        clearCursorList(true);
        return;
    }
    const bool allNonEmpty = std::all_of(unique.begin(), unique.end(), [](const Range &r) { return !r.isEmpty(); });
    if (unique.size() >= 2 && allNonEmpty) {
        virtualSelections.clear();
        setSelectedRanges(unique);
        viewport()->update();
        return;
    }
    virtualSelections = unique.size() >= 2 ? unique : QList<Range>{};
    // virtualSelections is already filled here, and the move of the cursor below must not be
    // mistaken for a click that ends the list.
    isApplyingVirtualSelection = true;
    const Range first = unique.first();
    settingSelection_ = true;
    const bool hadAdditional = !additionalSelections_.isEmpty();
    additionalSelections_.clear();
    setTextCursor(cursorAt(first.end(), first.location));
    settingSelection_ = false;
    isApplyingVirtualSelection = false;
    if (hadAdditional)
        refreshExtraSelections();
    viewport()->update();
    Q_EMIT selectionDidChange();
}

// ---- Edits --------------------------------------------------------------------

void QuelboCodeEditorView::noteUndoStep(const QList<Range> &before)
{
    // The key is the step count right after the edit. undo() looks it up before it steps back and
    // redo() after it has stepped forward, so both arrive at the same number.
    undoRecords_.insert(document()->availableUndoSteps(), {before, activeSelections()});
}

// Replaces several pieces as one undo step and puts a selection into each. The pieces must be in
// ascending order without overlap, with offsets of the text before the edit. Returns false if
// nothing was done.
bool QuelboCodeEditorView::applySelectionReplacements(const QList<SelectionReplacement> &pieces)
{
    if (pieces.isEmpty() || isReadOnly())
        return false;
    const QList<Range> before = activeSelections();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    // From last to first, so that a replacement does not shift the ranges still to come.
    for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
        const SelectionReplacement &piece = pieces[i];
        const Range range = clamped(piece.range);
        cursor.setPosition(int(range.location));
        cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
        insertPlain(cursor, piece.text);
    }
    cursor.endEditBlock();
    QList<Range> after;
    qsizetype delta = 0;
    for (const SelectionReplacement &piece : pieces) {
        // If one character at 3 is replaced by four, delta is 3 and a second piece that began at
        // 10 now begins at 13. Its selection is counted from there.
        after.append({piece.range.location + delta + piece.selectedOffset, piece.selectedLength});
        delta += piece.text.size() - piece.range.length;
    }
    applySelections(after);
    noteUndoStep(before);
    ensureCursorVisible();
    return true;
}

void QuelboCodeEditorView::applyChange(Range range, const QString &replacement, std::optional<Range> selectionAfter)
{
    if (isReadOnly())
        return;
    range = clamped(range);
    // The range is removed and the text inserted by one insertText call, which Qt takes as a
    // single undo step. No carets are recorded for it, so undo puts the caret where the document's
    // own undo leaves it.
    QTextCursor cursor = cursorAt(range.end(), range.location);
    insertPlain(cursor, replacement);
    if (selectionAfter)
        setSelectedRange(*selectionAfter);
    ensureCursorVisible();
}

void QuelboCodeEditorView::replaceAllText(const QString &newText)
{
    if (isReadOnly())
        return;
    // Removal and insertion share one edit block, so a single undo brings the old text back.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    if (pieced_) {
        // New text is cut as a loaded one is.
        cursor.removeSelectedText();
        const auto cut = QuelboPieceMap::cut(newText);
        insertShown(cursor, cut.shown, {0, cut.shown.size()}, cut.map);
    } else {
        insertPlain(cursor, newText);
    }
    cursor.endEditBlock();
}

// Replaces ranges while selections and scroll position stay with the text they belong to. The
// edits must be in ascending order and count in the text before the change.
bool QuelboCodeEditorView::replaceRanges(const QList<UndoEdit> &edits)
{
    if (edits.isEmpty() || isReadOnly())
        return false;
    // Where a position lands: before an edit it stays, after one it moves by
    // the change in length, inside one it keeps its distance from the start
    // as far as the new text reaches.
    const auto moved = [&edits](qsizetype position) {
        // Suppose {10, 3} is replaced by five characters. Positions 10 and 12 stay, and 13 becomes
        // 15. If the new text is a single character, 12 becomes 10 + min(2, 1) = 11.
        qsizetype delta = 0;
        for (const UndoEdit &edit : edits) {
            if (position <= edit.range.location)
                break;
            if (position < edit.range.end())
                return edit.range.location + delta + std::min(position - edit.range.location, edit.replacement.size());
            delta += edit.replacement.size() - edit.range.length;
        }
        return position + delta;
    };
    const QList<Range> before = activeSelections();
    QList<Range> after;
    for (const Range &range : before) {
        const qsizetype start = moved(range.location);
        after.append({start, moved(range.end()) - start});
    }
    // Read before the edits and set again at the end, because moving the cursor can scroll the
    // view.
    const int horizontal = horizontalScrollBar()->value();
    const int vertical = verticalScrollBar()->value();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (qsizetype i = edits.size() - 1; i >= 0; --i) {
        const Range range = clamped(edits[i].range);
        cursor.setPosition(int(range.location));
        cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
        insertPlain(cursor, edits[i].replacement);
    }
    cursor.endEditBlock();
    applySelections(after);
    noteUndoStep(before);
    horizontalScrollBar()->setValue(horizontal);
    verticalScrollBar()->setValue(vertical);
    return true;
}

void QuelboCodeEditorView::clearUndoHistory()
{
    // The records are keyed by the document's step count, which starts again at zero when the
    // stacks are cleared, so both have to go together.
    undoRecords_.clear();
    document()->clearUndoRedoStacks();
    virtualSelections.clear();
    additionalSelections_.clear();
    clearExpansion();
}

QTextDocument *QuelboCodeEditorView::makeDocument()
{
    auto *text = new QTextDocument(this);
    // QPlainTextEdit takes only documents whose layout derives from QPlainTextDocumentLayout, so
    // the layout must be in place before the document is shown. As a child of this widget the
    // document lives no longer than it.
    text->setDocumentLayout(new QuelboWrappingTextLayout(text, viewport()));
    if (QTextDocument *shown = document()) {
        text->setDefaultFont(shown->defaultFont());
        text->setDefaultTextOption(shown->defaultTextOption());
    }
    return text;
}

// Swaps the shown document and keeps the previous one with its undo history. The records of undo
// carets move into hiddenUndoRecords_ and come back when that document is shown again. Null or the
// document already shown changes nothing.
void QuelboCodeEditorView::showTextDocument(QTextDocument *next)
{
    QTextDocument *previous = document();
    if (!next || next == previous)
        return;
    // The list's range refers to the old document and would be wrong in the new one.
    hideCompletionList();
    completionUndoSteps_.reset();
    if (previous) {
        // An edit made to the document while it is hidden must not patch the cached text of the
        // one on screen.
        for (const QMetaObject::Connection &connection : std::as_const(documentConnections_))
            disconnect(connection);
        documentConnections_.clear();
        hiddenUndoRecords_.insert(previous, undoRecords_);
        // The map is keyed by the bare pointer. Without this, a later document at the same address
        // could pick up foreign records.
        connect(previous, &QObject::destroyed, this, [this, previous] { hiddenUndoRecords_.remove(previous); });
    }
    // The watch is only for hidden documents. Dropping it here keeps the connections from piling
    // up with each change back and forth.
    disconnect(next, &QObject::destroyed, this, nullptr);
    // A document that was not hidden before has no entry and starts with no records.
    undoRecords_ = hiddenUndoRecords_.take(next);
    // A document kept aside missed the font and tab changes made meanwhile.
    if (previous) {
        next->setDefaultFont(previous->defaultFont());
        next->setDefaultTextOption(previous->defaultTextOption());
    }
    setDocument(next);
    observeDocumentChanges();
    // Read again from the blocks, since the document may have been edited while it was hidden. The
    // cached text is thrown away for the same reason.
    pieces_ = pieced_ ? readPieces(next) : QuelboPieceMap();
    textValid_ = false;
    cachedText_.clear();
    pendingChange_.reset();
    // The new revision is set without a pending change. The next report therefore starts from a
    // revision that no earlier report has ended on, which shows that it does not continue the
    // previous text.
    textRevision_ = nextTextRevision();
    virtualSelections.clear();
    additionalSelections_.clear();
    clearExpansion();
    refreshExtraSelections();
}

// Takes one step back and restores the carets recorded for it. The record stays in place, as redo
// needs its other half.
void QuelboCodeEditorView::undo()
{
    if (isReadOnly() || !document()->isUndoAvailable())
        return;
    const int count = document()->availableUndoSteps();
    const auto record = undoRecords_.constFind(count);
    // Copied out while the count still names the step about to be undone; afterwards the count is
    // lower.
    const std::optional<UndoRecord> kept = record != undoRecords_.constEnd() ? std::optional(*record) : std::nullopt;
    QTextCursor scratch(document());
    document()->undo(&scratch);
    // An empty list would leave the widget's caret where it was, so the start of the text stands
    // in for it.
    if (kept)
        applySelections(kept->before.isEmpty() ? QList<Range>{{0, 0}} : kept->before);
    else
        setTextCursor(scratch);
}

void QuelboCodeEditorView::redo()
{
    if (isReadOnly() || !document()->isRedoAvailable())
        return;
    QTextCursor scratch(document());
    document()->redo(&scratch);
    // Read after the step forward, when the count is again the one noteUndoStep saw.
    const int count = document()->availableUndoSteps();
    const auto record = undoRecords_.constFind(count);
    if (record != undoRecords_.constEnd())
        applySelections(record->after.isEmpty() ? QList<Range>{{0, 0}} : record->after);
    else
        setTextCursor(scratch);
}

// Tells whether a key may join the previous key's undo step. The kind of run, the document, its
// step count, its revision and the single caret must be as the last key left them, and the pause
// may be 1000 ms at most. Any edit from elsewhere changes the revision and so ends the run.
bool QuelboCodeEditorView::continuesTypingRun(TypingRun run, const QString &typed) const
{
    if (run == TypingRun::none || typingRun_.kind != run || typingRun_.document != document()
        || typingRun_.undoSteps != document()->availableUndoSteps() || typingRun_.revision != textRevision_
        || typingNow() - typingRun_.lastKeyAt > typingRunPauseMs || virtualSelections.size() >= 2
        || !additionalSelections_.isEmpty())
        return false;
    const Range selection = selectedRange();
    if (!selection.isEmpty() || selection.location != typingRun_.caret)
        return false;
    // A space after a word closes the word's step.
    return !(run == TypingRun::typing && isSpace(typed) && !typingRun_.endsWithSpace);
}

// Carries out what a typing rule has decided and keeps the books on the run of typing. Joining
// applies to the plain deletion and the single change; replacements at several carets make a step
// of their own.
void QuelboCodeEditorView::perform(const QuelboTypingAction &action, TypingRun run, const QString &typed)
{
    using Kind = QuelboTypingAction::Kind;
    if (isReadOnly())
        return;
    // Asked before the edit, because the edit changes the step count, the revision and the caret
    // it compares.
    const bool joins = continuesTypingRun(run, typed);
    const bool oneCaret = action.kind == Kind::platform || action.kind == Kind::change
        || (action.kind == Kind::moveSelections && action.selections.size() == 1);
    // The caret is about to move because of typing. Without the flag the selection handler would
    // end the run on that move.
    performingTyping_ = true;
    switch (action.kind) {
    case Kind::nothing:
        break;
    case Kind::platform: {
        // Plain deletion of the character before the caret (or the selection).
        QTextCursor cursor = textCursor();
        joins ? cursor.joinPreviousEditBlock() : cursor.beginEditBlock();
        if (cursor.hasSelection())
            cursor.removeSelectedText();
        else
            cursor.deletePreviousChar();
        cursor.endEditBlock();
        setTextCursor(cursor);
        break;
    }
    case Kind::change: {
        const Range range = clamped(action.change.range);
        QTextCursor cursor = cursorAt(range.end(), range.location);
        joins ? cursor.joinPreviousEditBlock() : cursor.beginEditBlock();
        insertPlain(cursor, action.change.replacement);
        cursor.endEditBlock();
        setSelectedRange(action.change.selection);
        ensureCursorVisible();
        break;
    }
    case Kind::replacements:
        applySelectionReplacements(action.replacements);
        break;
    case Kind::moveSelections:
        applySelections(action.selections);
        break;
    }
    performingTyping_ = false;
    const Range selection = selectedRange();
    // A run can go on only from one bare caret. Several carets, a selection left behind or a
    // command without a run kind end it here.
    if (run == TypingRun::none || !oneCaret || !selection.isEmpty() || virtualSelections.size() >= 2) {
        typingRun_.kind = TypingRun::none;
        return;
    }
    if (!joins)
        typingRun_.endsWithSpace = false;
    typingRun_.kind = run;
    // What is stored here is what continuesTypingRun compares at the next key, so it has to be
    // taken after the edit and after the caret has been placed.
    typingRun_.document = document();
    typingRun_.undoSteps = document()->availableUndoSteps();
    typingRun_.revision = textRevision_;
    typingRun_.caret = selection.location;
    typingRun_.lastKeyAt = typingNow();
    // Decides where a step ends: in "foo bar" the space does not join "foo", but the letters after
    // it join the space. Undo removes " bar" first and then "foo".
    if (!typed.isEmpty())
        typingRun_.endsWithSpace = isSpace(typed.right(1));
}

// Return takes the indentation of the caret's line, Tab goes to the next
// stop of its column and Backtab outdents it: on a line shown cut each reads
// the file line, not the piece the caret is in.
void QuelboCodeEditorView::insertNewline()
{
    // The rules are built anew for each key, so a change of language or tab width counts from the
    // next key on.
    const QuelboTypingRules rules(language, tabWidth);
    if (selectionsMeetCuts(activeSelections())) {
        performOnFileText([&rules](const QString &text, const QList<Range> &selections) { return rules.insertNewline(text, selections); },
                          TypingRun::none);
        return;
    }
    // With no cut on the lines concerned, the rule can work on shown offsets directly and its
    // ranges need no translation.
    perform(rules.insertNewline(text(), activeSelections()));
}

void QuelboCodeEditorView::insertTab()
{
    const QuelboTypingRules rules(language, tabWidth);
    if (selectionsMeetCuts(activeSelections())) {
        performOnFileText([&rules](const QString &text, const QList<Range> &selections) { return rules.insertTab(text, selections); },
                          TypingRun::none);
        return;
    }
    perform(rules.insertTab(text(), activeSelections()));
}

void QuelboCodeEditorView::insertBacktab()
{
    const QuelboTypingRules rules(language, tabWidth);
    if (selectionsMeetCuts(activeSelections())) {
        performOnFileText([&rules](const QString &text, const QList<Range> &selections) { return rules.insertBacktab(text, selections); },
                          TypingRun::none);
        return;
    }
    perform(rules.insertBacktab(text(), activeSelections()));
}

void QuelboCodeEditorView::typeText(const QString &typed)
{
    // Typed characters go in at shown offsets even on a line shown cut, and they form a run that
    // one undo takes back.
    perform(QuelboTypingRules(language, tabWidth).insertText(text(), activeSelections(), typed), TypingRun::typing,
            typed);
}

void QuelboCodeEditorView::deleteBackward()
{
    // Right after a cut the character before the caret is the break that exists only on screen.
    // Stepping back first makes Backspace delete a character of the file.
    stepOverCuts(false);
    const QuelboTypingRules rules(language, tabWidth);
    const QuelboTypingAction action = rules.deleteBackward(text(), activeSelections());
    // The plain deletion of a character is right wherever the caret stands;
    // what reads the line (Backspace in the indentation) reads the file line.
    if (action.kind != QuelboTypingAction::Kind::platform && selectionsMeetCuts(activeSelections())) {
        // The action worked out on the shown text served only to learn its kind. The rule is run
        // again on the file's lines, and only that result is applied.
        performOnFileText([&rules](const QString &text, const QList<Range> &selections) { return rules.deleteBackward(text, selections); },
                          TypingRun::deleting);
        return;
    }
    perform(action, TypingRun::deleting);
}

Range QuelboCodeEditorView::identifierRange(qsizetype position, QStringView text)
{
    return QuelboEditEngine::identifierRange(position, text);
}

// ---- Cursors and selection ----------------------------------------------------

void QuelboCodeEditorView::addCaretAt(qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, textLength());
    const QList<Range> active = activeSelections();
    if (active.contains(Range{position, 0}))
        return;
    QList<Range> list = active;
    list.append({position, 0});
    // With a bare caret in the list, applySelections holds the carets as virtual ones, so a
    // selection that was there before stays as one entry among them.
    applySelections(list);
}

// Adds the next place where the last selection's text stands, searching on from the furthest
// selection and then once more from the top. From a bare caret it uses the identifier there.
void QuelboCodeEditorView::selectNextOccurrence()
{
    QList<Range> list = activeSelections();
    if (list.isEmpty())
        return;
    const QString &all = text();
    Range last = list.last();
    if (last.isEmpty()) {
        last = identifierRange(last.location, all);
        if (last.isEmpty())
            return;
    }
    const QString needle = all.mid(last.location, last.length);
    qsizetype end = 0;
    for (const Range &range : list)
        end = std::max(end, range.end());
    end = std::min<qsizetype>(end, all.size());
    qsizetype found = all.indexOf(needle, end, Qt::CaseSensitive);
    if (found < 0) {
        // The second search covers only the text up to the end of the furthest selection, as the
        // rest has just been searched.
        found = all.left(end).indexOf(needle, 0, Qt::CaseSensitive);
    }
    if (found < 0)
        return;
    const Range occurrence{found, needle.size()};
    // The search has come round to a place already selected, so nothing is added.
    if (list.contains(occurrence))
        return;
    // The caret's entry becomes the identifier itself. If that starts right at the caret, the
    // search finds the same word; the two entries are then equal, applySelections keeps one, and
    // the word alone is selected.
    list.last() = last;
    list.append(occurrence);
    applySelections(list);
    ensureCursorVisible();
}

void QuelboCodeEditorView::selectAllOccurrences()
{
    const QString &all = text();
    Range range = selectedRange();
    if (range.isEmpty()) {
        range = identifierRange(range.location, all);
        if (range.isEmpty())
            return;
    }
    // Not empty at this point, so the loop below moves on with every hit and comes to an end. Hits
    // do not overlap: "aa" is found in "aaaa" at 0 and 2.
    const QString needle = all.mid(range.location, range.length);
    QList<Range> hits;
    qsizetype position = 0;
    while (position < all.size()) {
        const qsizetype found = all.indexOf(needle, position, Qt::CaseSensitive);
        if (found < 0)
            break;
        hits.append({found, needle.size()});
        position = found + needle.size();
    }
    if (hits.isEmpty())
        return;
    virtualSelections.clear();
    // The first hit in the text becomes the widget's own selection, which need not be the one the
    // caret stood at.
    setSelectedRanges(hits);
}

// Grows the selection to the next larger unit around it: identifier, line, outline symbols, whole
// text. The selection left behind goes into a history, from which shrinkSelection takes it back.
void QuelboCodeEditorView::extendSelection()
{
    const QString &all = text();
    const qsizetype length = all.size();
    const Range selection = selectedRange();
    const qsizetype caret = std::min(selection.location, length);
    // The line is the file's: on a line shown cut, all its pieces.
    const Range line = pieces_.isEmpty() ? QuelboEditorText::lineRange(all, caret) : fileLinesAround({caret, 0}, true);
    QList<Range> candidates{identifierRange(selection.location, all), line};
    candidates.append(QuelboOutlineSymbol::symbolRanges(all, language));
    candidates.append({0, length});
    QList<Range> kept;
    // A candidate must enclose the current selection and differ from it, so that each call really
    // grows. An empty identifier range drops out here too.
    for (const Range &candidate : candidates) {
        if (candidate.location <= selection.location && candidate.end() >= selection.end() && candidate != selection
            && !candidate.isEmpty())
            kept.append(candidate);
    }
    if (kept.isEmpty())
        return;
    std::stable_sort(kept.begin(), kept.end(), [](const Range &a, const Range &b) {
        // The shortest one is chosen. Between two of equal length the one that starts later wins.
        if (a.length != b.length)
            return a.length < b.length;
        return a.location > b.location;
    });
    const Range chosen = kept.first();
    // The flag set next matters: without it setSelectedRange would clear the history that has just
    // been extended.
    selectionExpansionHistory.append(selection);
    isApplyingSelectionExpansion = true;
    setSelectedRange(chosen);
    isApplyingSelectionExpansion = false;
    expandedSelection = chosen;
    ensureCursorVisible();
}

// Goes back one expansion, but only while the selection is still the one the last expansion or
// shrinking made. After any other change the history no longer fits and is dropped.
void QuelboCodeEditorView::shrinkSelection()
{
    if (expandedSelection && *expandedSelection == selectedRange() && !selectionExpansionHistory.isEmpty()) {
        const Range previous = clamped(selectionExpansionHistory.takeLast());
        isApplyingSelectionExpansion = true;
        setSelectedRange(previous);
        isApplyingSelectionExpansion = false;
        expandedSelection = previous;
        ensureCursorVisible();
        // The selection the walk began with is back, so there is nothing further to shrink to.
        if (selectionExpansionHistory.isEmpty())
            expandedSelection.reset();
        return;
    }
    clearExpansion();
}

// False means only that QuelboLineCommands gave no outcome for the name. A beep, an outcome
// without a change and a change withheld from a read-only text count as handled.
bool QuelboCodeEditorView::performLineCommand(const QString &name)
{
    // On a text shown cut a command works on the file's text, so that it
    // takes whole file lines, and its change goes in with the cuts kept.
    const bool onFileText = !pieces_.isEmpty();
    const Range selection = onFileText ? pieces_.fileRange(selectedRange()) : selectedRange();
    const auto outcome = QuelboLineCommands::perform(name, onFileText ? fileText() : text(), selection, language);
    if (!outcome)
        return false;
    if (outcome->beep) {
        QApplication::beep();
        return true;
    }
    if (!outcome->change || isReadOnly())
        return true;
    // The ranges in the outcome count in the text that was passed in, hence two ways to apply
    // them: file offsets need translating, shown offsets do not.
    if (onFileText)
        applyFileEdits({{outcome->change->range, outcome->change->replacement}}, {outcome->change->selection});
    else
        applyChange(outcome->change->range, outcome->change->replacement, outcome->change->selection);
    return true;
}

// ---- Completion ------------------------------------------------------------------

QStringList QuelboCodeEditorView::completionCandidates(Range partialWordRange) const
{
    // Gathers words from the document, the language and the language service, keeps those that
    // begin with the typed part in either case, and ranks them.
    const QString &all = text();
    const QString typed = all.mid(partialWordRange.location, partialWordRange.length);
    const QString prefix = typed.toLower();
    // After a dot only the language service knows the members; the words of
    // the document and the keywords would bury them.
    const bool member = partialWordRange.location > 0 && all.at(partialWordRange.location - 1) == u'.';
    QSet<QString> words;
    // After a dot the document's words come in only if the language service has offered nothing.
    if (!member || languageCompletionWords.isEmpty()) {
        // The word being typed is no proposal of its own: it counts only
        // where it stands elsewhere in the document.
        QString others = all;
        const Range identifier = identifierRange(partialWordRange.end(), all);
        // This applies when the partial word is the whole identifier. With the caret inside a
        // longer word, that word stays a proposal. The single space shifts the offsets after it,
        // which does no harm as only the words are read from this copy.
        if (partialWordRange.length > 0 && identifier == partialWordRange)
            others.replace(partialWordRange.location, partialWordRange.length, QStringLiteral(" "));
        words = documentWords(others);
        for (const QString &word : language.completionWords())
            words.insert(word);
    }
    for (const QString &word : languageCompletionWords)
        words.insert(word);
    QStringList kept;
    for (const QString &word : std::as_const(words)) {
        if (prefix.isEmpty() || word.toLower().startsWith(prefix))
            kept.append(word);
    }
    // The best match first: the typed word itself, then the words that go on
    // from it letter for letter, then those that differ only in case.
    const auto rank = [&](const QString &word) {
        // For a typed "re", the word "re" ranks 0, "return" ranks 1 and "Result" ranks 2. "RE"
        // ranks 0 as well, since case does not count here.
        if (word.compare(typed, Qt::CaseInsensitive) == 0)
            return 0;
        return word.startsWith(typed) ? 1 : 2;
    };
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(kept.begin(), kept.end(), [&](const QString &a, const QString &b) {
        const int aRank = rank(a);
        const int bRank = rank(b);
        if (aRank != bRank)
            return aRank < bRank;
        const int order = collator.compare(a, b);
        // Words the collator holds equal, such as "Foo" and "foo", are ordered by their code
        // units. The list comes from a hash set, so without this their order could differ from one
        // call to the next.
        return order != 0 ? order < 0 : a < b;
    });
    return kept;
}

// Puts a proposal in place of the partial word. A final one leaves the caret after the word; one
// that is only highlighted leaves its added part selected, so that the next letter typed replaces
// it.
void QuelboCodeEditorView::insertCompletion(const QString &word, Range partial, bool isFinal, bool cancelled)
{
    if (cancelled || isReadOnly())
        return;
    const QString &all = text();
    partial = clamped(partial);
    const Range identifier = identifierRange(partial.end(), all);
    // The word around the caret reaches further than the partial one, so all of it is replaced.
    // This is also how moving through the list works: with "pr" typed and "print" in the text, the
    // next entry replaces "print" and not just "pr".
    const bool wholeIdentifier =
        identifier.location <= partial.location && identifier.end() >= partial.end() && identifier != partial;
    const Range replaced = wholeIdentifier ? identifier : partial;
    const qsizetype end = replaced.location + word.size();
    // With "pr" typed at 10 and the word "print", end is 15 and typedEnd 12, so {12, 3} is
    // selected. The minimum covers words shorter than the typed part.
    const qsizetype typedEnd = std::min(partial.end(), end);

    QTextCursor cursor = cursorAt(replaced.end(), replaced.location);
    // As long as nothing else has added a step since the last insertion, the new one joins it.
    // However many entries are passed on the way, one undo takes the completion back.
    if (completionUndoSteps_ && *completionUndoSteps_ == document()->availableUndoSteps())
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    insertPlain(cursor, word);
    cursor.endEditBlock();
    completionUndoSteps_ = document()->availableUndoSteps();
    setSelectedRange(isFinal ? Range{end, 0} : Range{typedEnd, end - typedEnd});
    ensureCursorVisible();
}

// The part of a word to the left of the selection's start. Since a highlighted entry's added part
// is selected, only the letters really typed are counted.
Range QuelboCodeEditorView::partialWordRange() const
{
    const QString &all = text();
    const qsizetype caret = std::min(selectedRange().location, all.size());
    qsizetype start = caret;
    while (start > 0) {
        const QChar c = all[start - 1];
        // Stops at surrogates, so a letter outside the basic plane is not part of a partial word.
        if (c.isSurrogate() || !(c.isLetterOrNumber() || c == u'_'))
            break;
        --start;
    }
    return {start, caret - start};
}

// Works out the partial word and its proposals anew and shows the list, or closes it when there is
// nothing to show. completionRange_ is the range a chosen word will replace, so it must be set
// from the current caret first.
void QuelboCodeEditorView::updateCompletionList()
{
    completionRange_ = partialWordRange();
    const QStringList candidates = completionCandidates(completionRange_);
    if (candidates.isEmpty()) {
        hideCompletionList();
        return;
    }
    // A list that opened by itself closes once the typed word is complete.
    completionModel_->setStringList(candidates);
    if (completionShownByItself_ && typedWordIsComplete()) {
        hideCompletionList();
        return;
    }
    // Opening (or narrowing) the list preselects its first entry without
    // putting it into the text; only moving through the list does.
    openingCompletionList_ = true;
    // The model holds filtered words already. With an empty prefix the completer shows them as
    // they are instead of filtering a second time.
    completer_->setCompletionPrefix(QString());
    // Placed at the start of the partial word, not at the caret, so the list stays where it is
    // while more letters are typed.
    QRect rect = cursorRect(cursorAt(completionRange_.location));
    // Room for the entries, the scroll bar and a margin of 12, but at least 220 pixels.
    rect.setWidth(std::max(220, completer_->popup()->sizeHintForColumn(0)
                                    + completer_->popup()->verticalScrollBar()->sizeHint().width() + 12));
    completer_->complete(rect);
    completer_->popup()->setCurrentIndex(completer_->completionModel()->index(0, 0));
    openingCompletionList_ = false;
}

// A member access ("module.") asks the language service for the members at
// once, as if the user had asked; the list it opens is one that opened by itself.
void QuelboCodeEditorView::askCompletionsAfterDot()
{
    if (language != QuelboEditorLanguage::python || !requestLanguageCompletions || !virtualSelections.isEmpty())
        return;
    const QString &all = text();
    const qsizetype dot = selectedRange().location - 1;
    // The character just before the caret must be a dot, and there must be something in front of
    // the dot.
    if (dot < 1 || all.at(dot) != u'.')
        return;
    const QChar before = all.at(dot - 1);
    if (!(before.isLetterOrNumber() || before == u'_' || before == u')' || before == u']'))
        return;
    // The identifier before the dot is judged by its first character: "1." is a number, while
    // "x1." is a name and asks for members.
    const Range identifier = identifierRange(dot, all);
    if (identifier.length > 0 && all.at(identifier.location).isDigit())
        return; // a number such as "1." goes on as a number
    // Read and reset by complete(), which learns from it that the list was not asked for by the
    // user.
    completionAskedByItself_ = true;
    requestLanguageCompletions();
}

// Compares letter for letter, case included, with the best candidate. It is false when nothing has
// been typed.
bool QuelboCodeEditorView::typedWordIsComplete() const
{
    const QStringList candidates = completionModel_->stringList();
    return completionRange_.length > 0 && !candidates.isEmpty()
           && candidates.first() == text().mid(completionRange_.location, completionRange_.length);
}

void QuelboCodeEditorView::hideCompletionList()
{
    completer_->popup()->hide();
    // Once the list is closed, a later completion has to begin an undo step of its own.
    completionUndoSteps_.reset();
}

void QuelboCodeEditorView::complete()
{
    // The exchange uses the mark up, so it applies to one list only.
    completionShownByItself_ = std::exchange(completionAskedByItself_, false);
    movedInCompletionList_ = false;
    completionUndoSteps_.reset();
    updateCompletionList();
}

bool QuelboCodeEditorView::isCompletionVisible() const { return completer_->popup()->isVisible(); }

QRect QuelboCodeEditorView::completionListGeometry() const
{
    const QWidget *list = completer_->popup();
    if (!list->isVisible())
        return {};
    return QRect(list->mapToGlobal(QPoint(0, 0)), list->size());
}

QStringList QuelboCodeEditorView::visibleCompletions() const { return completionModel_->stringList(); }

void QuelboCodeEditorView::acceptCompletion(int row)
{
    const QStringList list = completionModel_->stringList();
    // A list without a current entry gives row -1, which is ignored.
    if (row < 0 || row >= list.size())
        return;
    // The popup alone is hidden, not through hideCompletionList: the step count must last until
    // the word is in, so that accepting a highlighted entry joins its undo step.
    completer_->popup()->hide();
    insertCompletion(list[row], completionRange_, true);
    completionUndoSteps_.reset();
}

void QuelboCodeEditorView::cancelCompletion()
{
    // The word a highlighted entry completed stays; the caret goes after it.
    const Range selected = selectedRange();
    // A selection left by a highlighted entry is the part it added. Putting the caret after it
    // keeps the next character typed from replacing it.
    if (completionUndoSteps_ && selected.length > 0)
        setSelectedRange({selected.end(), 0});
    hideCompletionList();
}

// ---- Appearance -----------------------------------------------------------------

void QuelboCodeEditorView::applyEditorFont(const QFont &font, const QColor &textColor)
{
    setFont(font);
    document()->setDefaultFont(font);
    completer_->popup()->setFont(font); // the list reads as the text it completes
    QPalette p = palette();
    p.setColor(QPalette::Text, textColor);
    setPalette(p);
    // The existing option is changed rather than replaced, which keeps its other settings.
    QTextOption option = document()->defaultTextOption();
    // A tab stop is as wide as tabWidth spaces of this font: with 4 and a space of 8 pixels, 32. A
    // font change therefore has to come through here.
    option.setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QString(tabWidth, u' ')));
    document()->setDefaultTextOption(option);
}

void QuelboCodeEditorView::setInsertionPointColor(const QColor &color)
{
    caretColor_ = color;
    viewport()->update();
}

QRect QuelboCodeEditorView::caretRect(qsizetype position) const
{
    QRect rect = cursorRect(cursorAt(position));
    // The widget's cursor width is 0, as the carets are painted here, so the width is set by hand.
    rect.setWidth(2);
    return rect;
}

QRect QuelboCodeEditorView::firstRect(Range range) const
{
    QRect rect = cursorRect(cursorAt(range.location));
    // Kept at 1 or more, because the cursor's rectangle can have no width.
    rect.setWidth(std::max(rect.width(), 1));
    return rect;
}

// The virtual carets that paintEvent has to add. Entries with a selection are left out, and so is
// the one at the widget's own caret, which would be painted twice.
QList<qsizetype> QuelboCodeEditorView::drawnExtraCarets() const
{
    QList<qsizetype> carets;
    if (virtualSelections.size() < 2)
        return carets;
    const Range platform = selectedRange();
    for (const Range &range : virtualSelections) {
        if (!range.isEmpty())
            continue;
        if (platform.isEmpty() && platform.location == range.location)
            continue;
        carets.append(range.location);
    }
    return carets;
}

void QuelboCodeEditorView::setLayerSelections(Layer layer, const QList<QTextEdit::ExtraSelection> &selections)
{
    (layer == Layer::decorations ? decorationSelections_ : bracketSelections_) = selections;
    refreshExtraSelections();
}

const QList<QTextEdit::ExtraSelection> &QuelboCodeEditorView::layerSelections(Layer layer) const
{
    return layer == Layer::decorations ? decorationSelections_ : bracketSelections_;
}

void QuelboCodeEditorView::refreshExtraSelections()
{
    // setExtraSelections replaces everything set before, so the decorations, the brackets and the
    // additional selections are put together again whenever one of them changes.
    QList<QTextEdit::ExtraSelection> all = decorationSelections_;
    all.append(bracketSelections_);
    for (const Range &range : std::as_const(additionalSelections_)) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = cursorAt(range.end(), range.location);
        selection.format.setBackground(palette().color(QPalette::Highlight));
        selection.format.setForeground(palette().color(QPalette::HighlightedText));
        all.append(selection);
    }
    setExtraSelections(all);
}

QRectF QuelboCodeEditorView::blockGeometry(const QTextBlock &block) const
{
    // Moves the rectangle from the document's coordinates into those of the viewport as it is
    // scrolled now.
    return blockBoundingGeometry(block).translated(contentOffset());
}

bool QuelboCodeEditorView::caretBlinks() const { return blinkTimer_->isActive(); }

// Starts the cycle again with the caret shown, so that it stays in sight while it moves or text is
// typed. Without focus or with a flash time of zero the timer rests.
void QuelboCodeEditorView::restartBlink()
{
    caretShown_ = true;
    if (hasFocus() && QGuiApplication::styleHints()->cursorFlashTime() > 0)
        blinkTimer_->start();
    else
        blinkTimer_->stop();
    viewport()->update();
}

// ---- Events ------------------------------------------------------------------------

void QuelboCodeEditorView::keyPressEvent(QKeyEvent *event)
{
    // Keys on the number pad carry a modifier of their own, which would make the comparisons below
    // fail for its Enter and arrows.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();

    if (completer_->popup()->isVisible()) {
        switch (key) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
            if (!movedInCompletionList_ && typedWordIsComplete()) {
                // The word is already there: the list closes and Return breaks the line.
                hideCompletionList();
                break;
            }
            [[fallthrough]];
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // The list takes its own keys: the chosen word replaces the partial one.
            event->accept();
            acceptCompletion(completer_->popup()->currentIndex().row());
            return;
        case Qt::Key_Escape:
            cancelCompletion();
            event->accept();
            return;
        default:
            break;
        }
    }

    if (modifiers == Qt::AltModifier && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        key == Qt::Key_Up ? extendSelection() : shrinkSelection();
        return;
    }
    if (modifiers == Qt::ControlModifier && key == Qt::Key_Space) {
        // The user asked for this list, so it may stay open even when the typed word is already
        // complete.
        completionAskedByItself_ = false;
        if (requestLanguageCompletions)
            requestLanguageCompletions();
        return;
    }
    if (isNavigationKey(key) && !virtualSelections.isEmpty())
        clearCursorList(true);
    // There is no return here: the caret is only put on the other side of the cut, and the widget
    // then makes the actual move.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier)
        stepCaretOverCut(key == Qt::Key_Right, modifiers & Qt::ShiftModifier);
    if ((key == Qt::Key_Home || key == Qt::Key_End) && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && !pieces_.isEmpty()
        && moveToFileLineEdge(key == Qt::Key_End, modifiers & Qt::ShiftModifier))
        return;

    // Caught before the widget sees the shortcut, as its own undo knows nothing of the recorded
    // carets.
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        redo();
        return;
    }
    const bool plain = (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier;
    // Delete itself is left to the widget at the end. Only the cut in front of the caret is passed
    // first, or the key would remove the break on screen.
    if (!isReadOnly() && key == Qt::Key_Delete && modifiers == Qt::NoModifier)
        stepOverCuts(true);
    if (!isReadOnly() && plain) {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return with Shift goes on to the widget: its text is a control character, which the
            // test for printable input below does not let through.
            if (modifiers == Qt::NoModifier) {
                insertNewline();
                return;
            }
            break;
        case Qt::Key_Tab:
            if (modifiers == Qt::NoModifier) {
                insertTab();
                return;
            }
            break;
        case Qt::Key_Backtab:
            insertBacktab();
            return;
        case Qt::Key_Backspace:
            deleteBackward();
            if (completer_->popup()->isVisible()) {
                // A highlighted entry's added part goes first, then the
                // typed letters; with no partial word left the list closes.
                if (partialWordRange().length == 0)
                    hideCompletionList();
                else
                    updateCompletionList();
            }
            return;
        default:
            break;
        }
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.front().isPrint()) {
            // Noted before the text goes in, because cancelCompletion may close the list in
            // between.
            const bool listOpen = completer_->popup()->isVisible();
            const bool continuesWord = std::all_of(typed.begin(), typed.end(), [](QChar c) {
                return !c.isSurrogate() && (c.isLetterOrNumber() || c == u'_');
            });
            // A letter replaces what a highlighted entry added and narrows
            // the list; any other character keeps the highlighted word,
            // closes the list and is typed after it.
            if (listOpen && !continuesWord)
                cancelCompletion();
            typeText(typed);
            if (listOpen && continuesWord)
                updateCompletionList();
            else if (typed == QLatin1String("."))
                askCompletionsAfterDot();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void QuelboCodeEditorView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier)) {
        // Alt-click adds a caret; the widget does not see the click.
        addCaretAt(cursorForPosition(event->position().toPoint()).position());
        event->accept();
        return;
    }
    // A plain click ends the multiple carets before the widget places its own.
    clearCursorList(true);
    QPlainTextEdit::mousePressEvent(event);
}

void QuelboCodeEditorView::paintEvent(QPaintEvent *event)
{
    // The widget paints first, so the carets lie on top of text and selection.
    QPlainTextEdit::paintEvent(event);
    if (!caretShown_ || !hasFocus())
        return;
    QPainter painter(viewport());
    const QRect visible = viewport()->rect();
    auto drawCaret = [&](qsizetype position) {
        const QRect rect = caretRect(position);
        if (rect.intersects(visible))
            painter.fillRect(rect, caretColor_);
    };
    const Range platform = selectedRange();
    // The main caret is left out while there is a selection and in a read-only text.
    if (platform.isEmpty() && !isReadOnly())
        drawCaret(platform.location);
    for (const qsizetype caret : drawnExtraCarets())
        drawCaret(caret);
}

// Shows a short text in the lower right corner; an empty one hides the label but keeps it for the
// next time. Colours are read from the palette on each call, so a changed palette shows once the
// note is set again.
void QuelboCodeEditorView::setCornerNote(const QString &text)
{
    if (text.isEmpty()) {
        if (cornerNote_)
            cornerNote_->hide();
        return;
    }
    if (!cornerNote_) {
        // A child of the editor, not of its viewport: the viewport's
        // children scroll with the text.
        cornerNote_ = new QuelboBoxLabel(QString(), this);
        cornerNote_->setObjectName(QStringLiteral("cornerNote"));
        cornerNote_->setTextFormat(Qt::PlainText);
        // A click on the note reaches the text underneath.
        cornerNote_->setAttribute(Qt::WA_TransparentForMouseEvents);
        cornerNote_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    }
    // A small framed chip in the text's own colours, as the web editor draws it.
    const QColor ink = palette().color(QPalette::Text);
    cornerNote_->setTextColour(QuelboStyle::withOpacity(ink, 0.65));
    cornerNote_->setPadding({QuelboSpacing::small, QuelboSpacing::tight, QuelboSpacing::small, QuelboSpacing::tight});
    cornerNote_->setLook({palette().color(QPalette::Base), QuelboStyle::withOpacity(ink, 0.15), QuelboLine::hairline, QuelboRadius::small});
    cornerNote_->setText(text);
    cornerNote_->setAccessibleName(text);
    cornerNote_->adjustSize();
    placeCornerNote();
    cornerNote_->show();
    cornerNote_->raise();
}

QString QuelboCodeEditorView::cornerNote() const
{
    // Asks isHidden and not isVisible, so a note that is set is reported even while the editor
    // itself is not on screen.
    return cornerNote_ && !cornerNote_->isHidden() ? cornerNote_->text() : QString();
}

void QuelboCodeEditorView::placeCornerNote()
{
    if (!cornerNote_)
        return;
    // The viewport's rectangle within the editor, which leaves the scroll bars out, since the
    // label is the editor's child.
    const QRect area = viewport()->geometry();
    const QSize size = cornerNote_->sizeHint().boundedTo(area.size());
    // QRect's right() is the last pixel inside, hence the + 1. In a viewport 500 wide, right() is
    // 499 and an 80 wide note starts at 420 less the spacing.
    cornerNote_->setGeometry(QRect(area.right() - QuelboSpacing::small - size.width() + 1,
                                   area.bottom() - QuelboSpacing::small - size.height() + 1, size.width(), size.height()));
}

void QuelboCodeEditorView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // After the base class, which gives the viewport its new size.
    placeCornerNote();
}

void QuelboCodeEditorView::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    restartBlink();
}

void QuelboCodeEditorView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // The state of caretShown_ does not matter now: paintEvent draws no caret without focus.
    blinkTimer_->stop();
    viewport()->update();
}

void QuelboCodeEditorView::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    // Undo and redo bring back the carets of multi-cursor edits.
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-undo")) {
            // The standard menu has connected the action to the widget's own undo. Left in place,
            // one click would undo twice.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &QuelboCodeEditorView::undo);
        } else if (action->objectName() == QLatin1String("edit-redo")) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &QuelboCodeEditorView::redo);
        }
    }
    // exec returns once the menu has closed, so the menu is deleted only after the choice has been
    // carried out.
    menu->exec(event->globalPos());
}

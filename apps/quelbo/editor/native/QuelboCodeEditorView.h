#pragma once

#include "apps/quelbo/editor/core/QuelboEditEngine.h"
#include "apps/quelbo/editor/core/QuelboEditorLanguage.h"
#include "apps/quelbo/editor/core/QuelboPieceMap.h"
#include "apps/quelbo/editor/core/QuelboTypingAction.h"
#include "apps/quelbo/foundation/QuelboDocumentDirtyTracker.h"

#include <QHash>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QStringList>

#include <functional>
#include <optional>

class QCompleter;
class QMimeData;
class QStringListModel;
class QTimer;

// The native editor's text view: the plain-text widget does layout, drawing,
// plain typing and single-range undo; this class adds the code behaviours on
// top: a list of extra carets drawn by itself, edits over several ranges as
// one undo step that brings the carets back, the typing rules of the editor
// core, the line commands, selection growing and word completion.
//
// Positions are UTF-16 units of text(), which is the document's text with
// "\n" between lines. Main thread only.
class QLabel;
class QuelboBoxLabel;

class QuelboCodeEditorView : public QPlainTextEdit {
    Q_OBJECT
public:
    using Range = QuelboTextRange;
    using SelectionReplacement = QuelboSelectionReplacement;
    using UndoEdit = QuelboUndoEdit;

    explicit QuelboCodeEditorView(QWidget *parent = nullptr);
    ~QuelboCodeEditorView() override;

    QuelboEditorLanguage language = QuelboEditorLanguage::plainText;
    int tabWidth = 4;
    QStringList languageCompletionWords;
    std::function<void()> requestLanguageCompletions;

    // The cursor list: in force only while it holds two or more ranges.
    QList<Range> virtualSelections;
    bool isApplyingVirtualSelection = false;
    QList<Range> selectionExpansionHistory;
    std::optional<Range> expandedSelection;
    bool isApplyingSelectionExpansion = false;

    // The whole text; cached until the next change.
    const QString &text() const;
    qsizetype textLength() const;
    QString textIn(Range range) const;

    // The platform selection (one range), or the several ranges of a
    // multiple selection of non-empty ranges.
    Range selectedRange() const;
    QList<Range> selectedRanges() const;
    // The monotonic clock, in milliseconds, that times the pauses between
    // keys (a pause ends a run of typing); tests pass one they move by hand.
    void setTypingClock(std::function<qint64()> clock);
    void setSelectedRange(Range range);
    void setSelectedRanges(const QList<Range> &ranges);

    QList<Range> activeSelections() const;
    QList<Range> sortedMergedSelections() const;
    void applySelections(const QList<Range> &ranges);
    // One undoable step over sorted, non-overlapping pieces; false when the
    // view is read-only.
    bool applySelectionReplacements(const QList<SelectionReplacement> &pieces);
    // One ordinary change (one undo step) and then a selection.
    void applyChange(Range range, const QString &replacement, std::optional<Range> selectionAfter);
    // Replaces the whole text as one undoable step.
    void replaceAllText(const QString &text);
    // Replaces sorted, non-overlapping ranges as one undoable step that the
    // carets and the scroll position live through: a caret keeps its place
    // in the text around it. False when the view is read-only.
    bool replaceRanges(const QList<UndoEdit> &edits);
    // After a document is loaded: nothing to undo.
    void clearUndoHistory();
    // Each open file keeps a document of its own (text, undo history, folded
    // lines). makeDocument gives an empty one laid out for this view, owned
    // by the view; showTextDocument puts another one on screen, the undo
    // records of the one going staying with it.
    QTextDocument *makeDocument();
    void showTextDocument(QTextDocument *next);
    // The text the view was just given (saves copying it back out).
    void primeText(const QString &text);
    // Where text() changed since the last call: the revision it had then,
    // the one it has now, and how much of each end stayed as it was.
    QuelboDocumentTextChange takeTextChange();

    // The plain mode of files with very long lines: such a line is shown
    // cut into pieces, each a line of the shown text (see QuelboPieceMap).
    // A cut is a line break marked as one in the document itself, so undo
    // and redo bring cuts back as cuts; every other position keeps its
    // meaning. Turning it on reads the cuts of the shown document.
    void setPieced(bool pieced);
    const QuelboPieceMap &pieceMap() const { return pieces_; }
    // Appends shown text at the end of the document, its cuts (the map's,
    // counted from `shownOffset`) put in as cuts.
    void appendShownText(QStringView shown, qsizetype shownOffset, const QuelboPieceMap &map);
    // The text as the file holds it: the shown text without the cuts.
    QString fileText() const;
    QString fileTextIn(Range shown) const;
    // The cuts of a document, read from its line breaks.
    static QuelboPieceMap readPieces(const QTextDocument *document);


    static Range identifierRange(qsizetype position, QStringView text);

    // Typing, as the keys would (tests and the key handler).
    void insertNewline();
    void insertTab();
    void insertBacktab();
    void typeText(const QString &typed);
    void deleteBackward();
    void undo();
    void redo();

    // Cursors and selection (multiple cursors).
    void addCaretAt(qsizetype position);
    void selectNextOccurrence();
    void selectAllOccurrences();
    void extendSelection();
    void shrinkSelection();

    // Line and text commands by their command names; false for other names.
    bool performLineCommand(const QString &name);

    // Completion.
    QStringList completionCandidates(Range partialWordRange) const;
    // Puts a chosen word in place of the partial word (or of the whole
    // identifier around it). A word that is not final, the one highlighted
    // while moving through the list, leaves what it adds to the partial word
    // selected, so typing on replaces it. The insertions of one open list are
    // one undo step.
    void insertCompletion(const QString &word, Range partialWordRange, bool isFinal, bool cancelled = false);
    // The word before the caret the completion list completes.
    Range partialWordRange() const;
    // Opens the completion list for the partial word before the caret.
    void complete();
    bool isCompletionVisible() const;
    // Where the open completion list stands on the screen; empty when none is open.
    QRect completionListGeometry() const;
    QStringList visibleCompletions() const;
    void acceptCompletion(int row);
    // Closes the list; the text stays as the last highlighted entry left it.
    void cancelCompletion();

    // Font, text colour and caret colour.
    void applyEditorFont(const QFont &font, const QColor &textColor);
    void setInsertionPointColor(const QColor &color);
    QColor insertionPointColor() const { return caretColor_; }

    // The rectangle of the caret at position, in viewport coordinates.
    QRect caretRect(qsizetype position) const;
    // Rectangle of the first character of a range (anchor of popovers).
    QRect firstRect(Range range) const;
    // Every extra caret that would be drawn now (tests).
    QList<qsizetype> drawnExtraCarets() const;
    // Whether the caret blinks now: while the editor has the focus and the
    // application's carets do not rest.
    bool caretBlinks() const;

    // Extra selections kept apart by their owners, drawn together.
    enum class Layer { decorations, brackets };
    void setLayerSelections(Layer layer, const QList<QTextEdit::ExtraSelection> &selections);
    const QList<QTextEdit::ExtraSelection> &layerSelections(Layer layer) const;

    // What the gutter needs of the layout.
    QTextBlock firstVisibleTextBlock() const { return firstVisibleBlock(); }
    QRectF blockGeometry(const QTextBlock &block) const;
    QPointF contentsOrigin() const { return contentOffset(); }

    QTextCursor cursorAt(qsizetype position, qsizetype anchor = -1) const;

    // A short note in the text area's lower right corner, over the text and
    // out of the pointer's way (a check that runs); none when empty.
    void setCornerNote(const QString &text);
    QString cornerNote() const;

Q_SIGNALS:
    // Emitted for every selection change (caret moves included).
    void selectionDidChange();
    // The text changed (never for colour or layout passes).
    void textDidChange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    struct UndoRecord {
        QList<Range> before;
        QList<Range> after;
    };

    // Typing and Backspace join the undo step of the keys before them while
    // they go on where those left the caret, without a pause, a newline or
    // another edit in between; a word typed after a space starts a step.
    enum class TypingRun { none, typing, deleting };
    void perform(const QuelboTypingAction &action, TypingRun run = TypingRun::none, const QString &typed = {});
    bool continuesTypingRun(TypingRun run, const QString &typed) const;
    void clearCursorList(bool redisplay);
    void clearExpansion();
    void refreshExtraSelections();
    void restartBlink();
    void noteUndoStep(const QList<Range> &before);
    Range clamped(Range range) const;
    void updateCompletionList();
    void hideCompletionList();
    // The best entry of the list is exactly the word typed before the caret.
    bool typedWordIsComplete() const;
    void askCompletionsAfterDot();
    void observeDocumentChanges();
    void patchCachedText(int position, int removed, int added);
    void noteTextChange(int position, int added);
    void notePieceChange(int position, int removed, int added);
    // A caret beside a cut steps over it, so Backspace and Delete take a
    // character of the file instead of the cut alone.
    void stepOverCuts(bool forward);
    void stepCaretOverCut(bool forward, bool extending);
    // The whole file lines a shown range touches, all their pieces, with or
    // without the line break that ends the last one.
    Range fileLinesAround(Range shown, bool withBreak) const;
    // Whether a file line one of the selections stands on is shown cut.
    bool selectionsMeetCuts(const QList<Range> &selections) const;
    // Home and End beside a piece's edge: the first press goes to the shown
    // line's edge as the widget does on a wrapped line, the next to the file
    // line's. False when the widget's own move is the one to make.
    bool moveToFileLineEdge(bool end, bool extending);
    // Edits given in the file's offsets (sorted, not overlapping), made as
    // one undo step: each only where its text really changes, a long line
    // it puts in cut into pieces; then the selections, in the file's offsets.
    void applyFileEdits(const QList<UndoEdit> &edits, const QList<Range> &selectionsAfter);
    // Runs a typing rule over the file's text of the lines the selections
    // stand on, the cuts left out, so that a rule reading the caret's line
    // reads the file line, and applies what it gives. Used where a selection
    // stands on a line shown cut.
    using TypingRule = std::function<QuelboTypingAction(const QString &, const QList<Range> &)>;
    void performOnFileText(const TypingRule &rule, TypingRun run);
    // Inserts a stretch of shown text at the cursor, its cuts as cuts.
    static void insertShown(QTextCursor &cursor, QStringView shown, Range range, const QuelboPieceMap &map);

    mutable QString cachedText_;
    mutable bool textValid_ = false;
    qint64 textRevision_ = 0; // 0 until the first change; never a reported revision
    std::optional<QuelboDocumentTextChange> pendingChange_;
    QList<Range> additionalSelections_; // ranges 2..n of a multiple selection
    QHash<int, UndoRecord> undoRecords_;  // by the undo step count after the step
    QHash<const QTextDocument *, QHash<int, UndoRecord>> hiddenUndoRecords_; // of documents not on screen
    QList<QMetaObject::Connection> documentConnections_;
    QList<QTextEdit::ExtraSelection> decorationSelections_;
    QList<QTextEdit::ExtraSelection> bracketSelections_;
    QColor caretColor_;
    QuelboBoxLabel *cornerNote_ = nullptr;
    void placeCornerNote();
    bool caretShown_ = true;
    QTimer *blinkTimer_ = nullptr;
    QCompleter *completer_ = nullptr;
    QStringListModel *completionModel_ = nullptr;
    Range completionRange_;
    bool openingCompletionList_ = false;
    // A list that opened by itself (after a dot) takes Return only once the
    // user moved in it; until then Return breaks the line.
    bool completionAskedByItself_ = false;
    bool completionShownByItself_ = false;
    bool movedInCompletionList_ = false;
    // The undo step count after the open list's last insertion: the next
    // insertion joins that step.
    std::optional<int> completionUndoSteps_;
    bool settingSelection_ = false;
    struct {
        TypingRun kind = TypingRun::none;
        const QTextDocument *document = nullptr;
        int undoSteps = 0;
        qint64 revision = 0;
        qsizetype caret = 0;
        qint64 lastKeyAt = 0; // milliseconds on the monotonic clock
        bool endsWithSpace = false;
    } typingRun_;
    qint64 typingNow() const;
    std::function<qint64()> typingClock_;
    bool performingTyping_ = false;
    bool pieced_ = false;
    QuelboPieceMap pieces_;
};

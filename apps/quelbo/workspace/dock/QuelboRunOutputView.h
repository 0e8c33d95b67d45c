#pragma once

#include "QuelboOutputMirror.h"
#include "QuelboRunLine.h"
#include "QuelboRunLineStore.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/model/QuelboRunSegmentList.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPointer>

#include <memory>
#include <optional>
#include <unordered_map>

class QTextLayout;
class QuelboRunModel;

// The run output as one selectable, read-only text, kept in step with the
// model's run state without ever rebuilding it on each chunk: appended text
// is classified and added at the end of a line store, a front the model's
// byte cap dropped leaves the store's front, and only a replaced output is
// laid in again, a slice per turn of the event loop so the window stays
// live. Only the lines in sight are laid out and painted, so neither a
// million lines nor a new run's clearing holds the window. It follows the
// newest line unless the user scrolled up.
class QuelboRunOutputView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Position = QuelboRunLineStore::Position;

    QuelboRunOutputView(QuelboRunModel &run, const QuelboChromeColors &ink, QWidget *parent = nullptr);
    ~QuelboRunOutputView() override;

    void setColors(const QuelboChromeColors &ink);
    // Brings the text up to date with the model now (a long rebuild goes on in slices).
    void sync();
    // Lines taken in at a time; a turn takes slices until its budget is spent,
    // so a slice must stay well below the budget even on a loaded machine.
    static constexpr qsizetype sliceLines = 128;
    // Characters taken in at a time at most, however long the lines.
    static constexpr qsizetype sliceCharacters = 65536;
    // A longer line is shown cut after this many characters, with a note
    // after the cut; its text stays whole for selecting and copying. Laying
    // out a line costs its length, and one turn lays out the lines in sight.
    static constexpr qsizetype shownLineCharacters = 4096;
    static const QString &cutLineNote();
    // How long one turn of the event loop may spend taking text in.
    static constexpr int turnBudgetMilliseconds = 8;
    // A backlog above this while the program runs is skipped, and shown once it has ended.
    static constexpr qsizetype floodCharacters = 1'000'000;
    // The space around the text, as the other text areas of the dock keep it.
    static constexpr int textMargin = 8;
    static constexpr int sideMargin = 3;
    // Whether text of the model is still to be laid in (a slice per turn).
    bool isCatchingUp() const;
    // The lines shown, with their kinds (a test and screenshot aid; costs a walk of the text).
    QList<QuelboRunLine> shownLines() const;
    const QuelboRunLineStore &lines() const { return store_; }
    QString toPlainText() const { return store_.plainText(); }
    bool followsTail() const;
    // Counts how often the text was laid in anew (tests check appends stay appends).
    qint64 rebuildCount() const { return rebuildCount_; }

    bool hasSelection() const { return anchor_ != cursor_; }
    QString selectedText() const;
    // The line and column under a point of the viewport.
    Position positionAt(QPoint point);
    // How many lines were laid out for painting and hit-testing since the
    // view was made (a benchmark and test aid: it stays near what is in sight).
    qint64 layoutCount() const { return layoutCount_; }

public Q_SLOTS:
    // Slots, as the Edit menu calls them on the focused widget.
    void selectAll();
    void copy() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void scheduleSync();
    void startRebuild();
    bool followFrontCut(const QString &output);
    bool followFinishedOutput();
    bool alignFront(const QString &output, bool cut);
    void cutFront(qsizetype characters);
    static qsizetype sliceEnd(const QString &text, qsizetype from);
    void continueRebuild();
    // Takes in text that stands at `offset` of the model's output (none: not from it).
    void appendOutput(QStringView text, std::optional<qsizetype> offset = std::nullopt);
    void removeFinishLine();
    void updateFinishLine();
    void reclassify(qint64 line);
    QColor colour(QuelboRunLine::Kind kind) const;

    // Layout and scrolling: lines are laid out only when shown or hit.
    const QTextLayout &layout(qint64 line);
    // The width lines wrap at: the viewport's, less the text's margins.
    double textWidth() const;
    // The characters of a line that are laid out (all but a long line's rest).
    qsizetype shownLength(qint64 line) const;
    int rows(qint64 line);
    double rowHeight() const;
    int visibleRows() const;
    void forgetLayouts();
    void updateScrollRange();
    void scrollToTail();
    void scrollRows(qint64 delta);
    void setTop(qint64 line, int row);
    void selectTo(Position position);

    QPointer<QuelboRunModel> model_;
    QuelboChromeColors ink_;
    QuelboRunLineStore store_;
    bool syncScheduled_ = false;
    // What of the model's output the text mirrors, and whether a final line
    // break is held back until more text follows.
    bool segmentsMode_ = false;
    QuelboRunSegmentList segments_;
    // The segments are the output as streamed: it is followed like a running one.
    bool segmentsFollowOutput_ = false;
    QuelboOutputMirror mirror_;
    bool heldNewline_ = false;
    // Where the next text goes in the last line after a carriage return;
    // nothing: at its end.
    std::optional<qsizetype> carriageColumn_;
    // Whether a carriage return rewrote text since the text was laid in: the
    // text then holds fewer characters than the output it stands for, and a
    // front the byte cap cut is laid in anew instead of followed.
    bool rewrote_ = false;
    // Laying in again what the model kept after such a cut.
    bool relayingCut_ = false;
    qint64 scrollToken_ = 0;
    // A flood was skipped: the text holds the newest part only until the run ends.
    bool skippedAhead_ = false;
    // Where a finished run's lines are being laid in from: the stream, the
    // offset in its text, and the next line's number. The texts are walked
    // as they stand, so a long output costs no list of its lines.
    struct SegmentWalk {
        bool inStandardError = false;
        qsizetype offset = 0;
        qint64 id = 0;
    };
    std::optional<SegmentWalk> segmentRebuild_;
    struct Finish {
        bool appended = false;          // a line of its own, else the last line extended
        qsizetype extendedFrom = 0;     // the last line's length before it was extended
        QuelboRunLine::Kind previousKind = QuelboRunLine::Kind::standard;
        QString text;
    };
    std::optional<Finish> finish_;
    qint64 rebuildCount_ = 0;

    // Laid-out lines by number, for the lines in sight and the tail.
    std::unordered_map<qint64, std::unique_ptr<QTextLayout>> layouts_;
    qint64 layoutCount_ = 0;
    // The width the kept layouts were made at.
    double layoutWidth_ = 0;
    // The scroll position: the line at the top and its rows above the top edge.
    qint64 topLine_ = 0;
    int topRow_ = 0;
    // Where the top stands when the last line is at the bottom.
    qint64 tailLine_ = 0;
    int tailRow_ = 0;
    bool settingBar_ = false;

    Position anchor_;
    Position cursor_;
    bool selecting_ = false;
    QPoint dragPoint_;
    QBasicTimer autoScroll_;
    QElapsedTimer sinceDoubleClick_;
    double wheelRows_ = 0;
};

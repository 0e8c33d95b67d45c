#pragma once

#include "QuelboOutputMirror.h"
#include "QuelboRunLine.h"

#include "apps/quelbo/workspace/chrome/QuelboInk.h"
#include "apps/quelbo/workspace/model/QuelboRunSegmentList.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>

#include <optional>

class QuelboNativeWorkspaceModel;

// The run output as one selectable, read-only text, kept in step with the
// model's run state without ever rebuilding it on each chunk: appended text
// is classified and added at the end, a front the model's byte cap dropped
// is removed from the front, and only a replaced output is laid in again,
// a slice per turn of the event loop so the window stays live. It follows
// the newest line unless the user scrolled up.
class QuelboRunOutputView : public QPlainTextEdit {
    Q_OBJECT
public:
    QuelboRunOutputView(QuelboNativeWorkspaceModel &model, const QuelboInk &ink, QWidget *parent = nullptr);

    void setInk(const QuelboInk &ink);
    // Brings the text up to date with the model now (a long rebuild goes on in slices).
    void sync();
    // Lines taken in at a time; a turn takes slices until its budget is spent,
    // so a slice must stay well below the budget even on a loaded machine.
    static constexpr qsizetype sliceLines = 128;
    // How long one turn of the event loop may spend taking text in.
    static constexpr int turnBudgetMilliseconds = 8;
    // A backlog above this while the program runs is skipped, and shown once it has ended.
    static constexpr qsizetype floodCharacters = 1'000'000;
    // Characters of a front the byte cap cut that leave the text at a time;
    // a turn removes pieces for up to half its budget.
    static constexpr qsizetype frontDropCharacters = 8192;
    // Whether text of the model is still to be laid in (a slice per turn).
    bool isCatchingUp() const;
    // The lines shown, with their kinds (a test and screenshot aid; costs a walk of the text).
    QList<QuelboRunLine> shownLines() const;
    bool followsTail() const;
    // Counts how often the text was laid in anew (tests check appends stay appends).
    qint64 rebuildCount() const { return rebuildCount_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleSync();
    void startRebuild();
    bool followFrontCut(const QString &output);
    bool followFinishedOutput();
    bool alignFront(const QString &output, bool cut);
    void dropPendingFront(const QElapsedTimer &turn);
    static qsizetype sliceEnd(const QString &text, qsizetype from);
    void continueRebuild();
    void appendOutput(QStringView text);
    void appendClassified(QTextCursor &cursor, QStringView text, bool isStderr, qint64 firstId);
    void removeFinishLine();
    void updateFinishLine();
    void scrollToTail();
    QTextCharFormat format(QuelboRunLine::Kind kind) const;
    void recolourBlock(QTextBlock block, QuelboRunLine::Kind kind);

    QPointer<QuelboNativeWorkspaceModel> model_;
    QuelboInk ink_;
    bool syncScheduled_ = false;
    // What of the model's output the text mirrors, and whether a final line
    // break is held back until more text follows.
    bool segmentsMode_ = false;
    QuelboRunSegmentList segments_;
    // The segments are the output as streamed: it is followed like a running one.
    bool segmentsFollowOutput_ = false;
    QuelboOutputMirror mirror_;
    bool heldNewline_ = false;
    qint64 scrollToken_ = 0;
    // Characters at the front of the text that the model no longer holds,
    // still to be removed.
    qsizetype pendingFront_ = 0;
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
};

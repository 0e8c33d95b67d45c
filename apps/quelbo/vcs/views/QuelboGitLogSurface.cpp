/*
 * Shows a repository's commits beside the chosen commit's patch, or an empty state while the
 * commits model has no rows. The choice itself is kept elsewhere: chooseCommit() hands it to the
 * repository controller, and refresh() reads it back from the controller's state and moves the
 * list's current row to match. While code moves that row, followingSelection_ is set, so the move
 * is not taken for the user's. A row whose commit has not come in waits in pendingRow_. Scrolling
 * asks at once for the commits in view, while layout and model changes ask through one queued
 * call.
 */
#include "QuelboGitLogSurface.h"

#include "QuelboGitCommitDelegate.h"
#include "QuelboPatchHighlighter.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboSplitter.h"
#include "apps/quelbo/workspace/dock/QuelboDockStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/vcs/model/QuelboGitCommitsModel.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Used both in the width arithmetic and for the divider's geometry, so the columns meet without a
// gap or an overlap.
constexpr double dividerWidth = 7;

// Sets both roles because a QLabel draws with WindowText and a QPlainTextEdit with Text, and this
// serves one of each.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// Takes the unit in the singular and adds the "s" for every number but 1: "1 minute ago", "3
// minutes ago".
QString count(qint64 n, const char *unit)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(unit) + (n == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" ago");
}

// The split view places its three columns itself whenever it is resized.
class SplitArea : public QWidget {
public:
    SplitArea(std::function<void()> place, QWidget *parent)
        : QWidget(parent)
        , place_(std::move(place))
    {
    }

protected:
    void resizeEvent(QResizeEvent *) override { place_(); }

private:
    std::function<void()> place_;
};

// The commit's header: a one-point hairline along its bottom.
class DetailHeader : public QWidget {
public:
    DetailHeader(const QuelboChromeColors &ink, QWidget *parent)
        : QWidget(parent)
        , ink_(ink)
    {
    }
    QuelboChromeColors ink_;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QuelboChromePainting::drawBottomRule(painter, rect(), ink_.colour(QuelboColourRole::hairline));
    }
};
} // namespace

// At 1000 wide with 300 stored, a chosen commit gives a list of 300 and a detail of 693; with none
// chosen the list gets 793 and the detail 200. Below 427 (220 + 7 + 200) the two no longer fit
// side by side: at 400 a chosen commit gives 400 to both, stacked.
QuelboGitLogSurface::Widths QuelboGitLogSurface::widths(double available, double storedListWidth, bool commitShown)
{
    Widths w;
    // A room of 600 lets the list grow to 313. Below 507 the floor of 220 takes over, which keeps
    // the upper bound from falling under the lower one, as std::clamp requires.
    w.greatestList = std::max(smallestListWidth, std::min(520.0, available - 287));
    if (available < smallestListWidth + dividerWidth + hintWidth) {
        w.list = std::max(available, 0.0);
        w.stacked = commitShown;
        w.detail = commitShown ? w.list : 0;
        return w;
    }
    w.list = std::clamp(storedListWidth, smallestListWidth, w.greatestList);
    // This may go past greatestList, which limits only the stored width: at 1000 wide the list
    // gets 793 although greatestList is 520.
    if (!commitShown)
        w.list = std::max(w.list, available - dividerWidth - hintWidth);
    // At 427, the narrowest room for two columns, the list is 220 and this comes to exactly 200.
    w.detail = std::max(0.0, available - w.list - dividerWidth);
    return w;
}

// The status is compared word for word, and showEmptyState() compares with the same text to pick
// the widget. The two must change together, or the message and the button would belong to
// different states.
std::pair<QString, QString> QuelboGitLogSurface::emptyStateTexts(const QString &gitStatus, const QString &gitBranch)
{
    if (gitStatus == QLatin1String("Not a Git repository"))
        return {QStringLiteral("This project is not a Git repository."), QStringLiteral("Start a local repository")};
    return {QStringLiteral("No commits on ") + gitBranch + QStringLiteral("."), QStringLiteral("Refresh history")};
}

// Whole units, rounded down: 90 seconds give "1 minute ago" and 13 days "1 week ago". A date later
// than `now` gives negative seconds and so falls under "just now".
QString QuelboGitLogSurface::relativeDate(const QDateTime &date, const QDateTime &now)
{
    const qint64 seconds = date.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return count(seconds / 60, "minute");
    if (seconds < 86400)
        return count(seconds / 3600, "hour");
    const qint64 days = seconds / 86400;
    if (days < 7)
        return count(days, "day");
    if (days < 30)
        return count(days / 7, "week");
    // A month counts as 30 days, so 45 days are "1 month ago" and 364 days "12 months ago"; from
    // 365 days on, years are shown.
    if (days < 365)
        return count(days / 30, "month");
    return count(days / 365, "year");
}

// The separating dot goes with the age, so a commit without a date shows the bare author.
QString QuelboGitLogSurface::bylineText(const GitCommit &commit, const QDateTime &now)
{
    if (!commit.date)
        return commit.author;
    return commit.author + QStringLiteral(" \u00B7 ") + relativeDate(*commit.date, now);
}

// The order of building matters: the columns need split_, the selection model exists only after
// setModel(), and refresh() uses nearly every widget without a null check, so it runs last.
QuelboGitLogSurface::QuelboGitLogSurface(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    // The button actions and the divider's handler hold this guarded pointer, so a call that comes
    // after the surface is gone does nothing.
    const QPointer<QuelboGitLogSurface> self(this);
    notARepositoryState_ = new QuelboActionEmptyState(
        ink(), emptyStateTexts(QStringLiteral("Not a Git repository"), QString()).first,
        {QuelboActionEmptyState::Action(QStringLiteral("Start a local repository"), std::nullopt, [self] {
            if (self)
                self->models_.repository.initializeGitRepository();
        })},
        std::nullopt, stack_);
    stack_->addWidget(notARepositoryState_);
    // The message starts empty because it names the branch; showEmptyState() fills it in each
    // time.
    noCommitsState_ = new QuelboActionEmptyState(ink(), QString(),
                                                 {QuelboActionEmptyState::Action(QStringLiteral("Refresh history"), std::nullopt, [self] {
                                                     if (self)
                                                         self->loadHistory();
                                                 })},
                                                 std::nullopt, stack_);
    stack_->addWidget(noCommitsState_);

    split_ = new SplitArea([this] { placeColumns(); }, stack_);
    commits_ = new QuelboGitCommitsModel(models_.repository, this);
    list_ = new QuelboThemedListView(split_);
    list_->setVerticalPadding(4);
    list_->setAccessibleName(QStringLiteral("Commits"));
    delegate_ = new QuelboGitCommitDelegate(QuelboGitCommitDelegate::rowHeight() + 1, list_);
    list_->setItemDelegate(delegate_);
    // Lets the view take the size of one row for all of them instead of measuring each, which
    // holds only while the delegate gives every row the same height.
    list_->setUniformItemSizes(true);
    // A removed current row moves the current row to a neighbour, which is
    // no choice of the user's (connected before the view's selection model is).
    connect(commits_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { followingSelection_ = true; });
    // The selection model moves its current row while the rows are about to be removed, so that
    // signal has passed by now and row changes count as the user's again.
    connect(commits_, &QAbstractItemModel::rowsRemoved, this, [this] { followingSelection_ = false; });
    // This gives the view its selection model, so the currentRowChanged connection has to come
    // after it.
    list_->setModel(commits_);
    // The arrows, Home, End and type-ahead choose a commit as a click does.
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        // Only a row the user chose: Qt also makes rows current unselected.
        if (!followingSelection_ && current.isValid() && list_->selectionModel()->isSelected(current))
            chooseCommit(current.row());
    });
    // Return opens the commit: its changes take the keyboard, to be read with the arrows and Page keys.
    connect(list_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index, const std::optional<QPoint> &at) {
        // A click or key may already have chosen this row through currentRowChanged;
        // chooseCommit() drops the repeat by comparing hashes.
        chooseCommit(index.row());
        if (!at && models_.repository.state().selectedGitCommit)
            diff_->setFocus(Qt::OtherFocusReason);
    });
    // The commits of the rows in view are asked for as they scroll into it
    // (End asks only for the last page), and after the history was read
    // afresh; a commit that comes in for the row the user went to is chosen.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadRowsInView(); });
    // Rows that moved or went no longer hold the commit the user went to.
    connect(commits_, &QAbstractItemModel::modelReset, this, [this] {
        pendingRow_.reset();
        loadRowsInViewSoon();
    });
    connect(commits_, &QAbstractItemModel::rowsInserted, this, [this] {
        pendingRow_.reset();
        loadRowsInViewSoon();
    });
    // With row 120 pending, a change of rows 100 to 149 chooses it, provided the list still stands
    // on 120. If the user has moved on, the arrival chooses nothing. chooseCommit() then clears
    // the mark, or sets it again if the commit is still absent.
    connect(commits_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &first, const QModelIndex &last) {
        if (pendingRow_ && *pendingRow_ >= first.row() && *pendingRow_ <= last.row() && list_->currentRow() == *pendingRow_)
            chooseCommit(*pendingRow_);
    });
    // Starting values only, since the surface has no final size yet; placeColumns() sets them
    // anew.
    const Widths start = widths(width(), commitListWidth_);
    splitter_ = new QuelboSplitter(QuelboSplitter::Axis::columns, ink(), start.list, {smallestListWidth, start.greatestList}, false,
                                   std::min(start.greatestList, initialListWidth), {}, split_);
    connect(splitter_, &QuelboSplitter::valueChanged, this, [self](double value) {
        if (!self)
            return;
        // Stored first, because placeColumns() works from commitListWidth_ and not from the
        // divider's own value.
        self->commitListWidth_ = value;
        self->placeColumns();
    });

    // Holds two pages, the hint and the commit's detail; refresh() picks between them by whether a
    // commit is selected.
    detail_ = new QStackedWidget(split_);
    noSelection_ = new QuelboActionEmptyState(ink(), QStringLiteral("Select a commit to inspect its changes."), {}, std::nullopt, detail_);
    detail_->addWidget(noSelection_);
    commitDetail_ = new QWidget(detail_);
    auto *detailColumn = new QVBoxLayout(commitDetail_);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    auto *header = new DetailHeader(ink(), commitDetail_);
    header->setFixedHeight(QuelboControlSize::footer);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, 0);
    headerRow->setSpacing(QuelboSpacing::regular);
    subject_ = new QuelboElidedLabel(Qt::ElideRight, header);
    subject_->setFont(QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold));
    // With the width hint ignored, a long subject cannot force the pane wider. It takes what the
    // hash leaves, through its stretch of 1, and is cut with an ellipsis.
    subject_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerRow->addWidget(subject_, 1);
    hash_ = new QLabel(header);
    hash_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true));
    hash_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    headerRow->addWidget(hash_);
    detailColumn->addWidget(header);
    diff_ = new QPlainTextEdit(commitDetail_);
    diff_->setReadOnly(true);
    diff_->setLineWrapMode(QPlainTextEdit::NoWrap);
    diff_->setFrameShape(QFrame::NoFrame);
    diff_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true));
    diff_->document()->setDocumentMargin(10);
    QuelboAppStyle::setSeeThrough(diff_);
    diff_->setAccessibleName(QStringLiteral("Commit changes"));
    // Escape goes back from the changes to the commit they belong to.
    diff_->installEventFilter(this);
    // Bound to the document, which setPlainText() keeps, so one highlighter serves every commit
    // shown.
    highlighter_ = new QuelboPatchHighlighter(diff_->document(), ink());
    detailColumn->addWidget(diff_, 1);
    detail_->addWidget(commitDetail_);
    stack_->addWidget(split_);
    column->addWidget(stack_);

    // The ages in the rows move on as time passes, while the rows are shown.
    ageTimer_.setInterval(60 * 1000);
    // Only a repaint is asked for, nothing is loaded. The interval matches the smallest unit
    // relativeDate() shows, a minute. The timer runs from showEvent() to hideEvent().
    connect(&ageTimer_, &QTimer::timeout, list_->viewport(), qOverload<>(&QWidget::update));

    // Connected after all widgets exist; refreshNow() then fills them from the state the models
    // already hold.
    refreshOn(models_.git, &QuelboGitModel::changed);
    refreshOn(models_.repository, &QuelboGitController::changed);
    refreshNow();
}

void QuelboGitLogSurface::loadHistory() { models_.repository.loadGitHistory(); }

// Hands the row's commit to the repository; the detail pane is not touched here but follows in
// refresh(). Rows outside the model are ignored.
void QuelboGitLogSurface::chooseCommit(int row)
{
    if (row < 0 || row >= commits_->rowCount())
        return;
    const GitCommit *commit = commits_->commitAt(row);
    if (!commit) {
        // The row exists but its commit is not loaded. The dataChanged handler calls again once it
        // is, and until then refresh() leaves the list's current row alone.
        pendingRow_ = row;
        return;
    }
    pendingRow_.reset();
    // One click or key press can lead here twice, and choosing the commit already shown needs no
    // second selection.
    const auto &selected = models_.repository.state().selectedGitCommit;
    if (selected && selected->hash == commit->hash)
        return;
    models_.repository.selectGitCommit(*commit);
}

// Any number of calls before the event loop turns end in one load, because rowsInViewQueued_ lets
// only the first through.
void QuelboGitLogSurface::loadRowsInViewSoon()
{
    if (rowsInViewQueued_)
        return;
    rowsInViewQueued_ = true;
    const QPointer<QuelboGitLogSurface> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (!self)
            return;
        // Cleared before the load, so a request made while loading queues a fresh pass instead of
        // being lost.
        self->rowsInViewQueued_ = false;
        self->loadRowsInView();
    }, Qt::QueuedConnection);
}

// Takes the rows under the top and bottom edges of the viewport as the range to load. While the
// surface is hidden nothing is asked for.
void QuelboGitLogSurface::loadRowsInView()
{
    if (!isVisible() || commits_->rowCount() == 0)
        return;
    const QRect view = list_->viewport()->rect();
    const QModelIndex top = list_->indexAt(QPoint(view.left() + 1, view.top() + 1));
    const QModelIndex bottom = list_->indexAt(QPoint(view.left() + 1, view.bottom() - 1));
    // A point with no row under it gives an invalid index. The fallbacks widen the range to the
    // ends: five rows in a tall list leave the bottom point empty, so rows 0 to 4 are asked for.
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : commits_->rowCount() - 1;
    models_.repository.loadGitHistoryRows(first, last);
}

void QuelboGitLogSurface::showEvent(QShowEvent *event)
{
    QuelboWorkspaceViewBase::showEvent(event);
    ageTimer_.start();
    // Every time the surface comes into view, the history is read afresh.
    const QPointer<QuelboGitLogSurface> self(this);
    // Queued, so the load starts after the show event has been dealt with and not in the middle of
    // it.
    QMetaObject::invokeMethod(this, [self] {
        if (self)
            self->loadHistory();
    }, Qt::QueuedConnection);
}

void QuelboGitLogSurface::hideEvent(QHideEvent *event)
{
    QuelboWorkspaceViewBase::hideEvent(event);
    // A hidden surface has no ages to repaint, so it need not wake each minute.
    ageTimer_.stop();
}

// Runs on a resize of the split, on a drag of the divider and on each refresh, always from the
// stored width and the current selection.
void QuelboGitLogSurface::placeColumns()
{
    if (!list_ || !splitter_ || !detail_)
        return; // still being built
    const Widths w = widths(split_->width(), commitListWidth_, models_.repository.state().selectedGitCommit.has_value());
    const int height = split_->height();
    const int list = qRound(w.list);
    // Stacked panes lie one above the other, so there is no edge between columns to drag.
    splitter_->setVisible(!w.stacked && w.detail > 0);
    detail_->setVisible(w.detail > 0);
    if (w.stacked) {
        // The list keeps a few rows above the commit's detail.
        const int listHeight = height * 2 / 5;
        // A height of 501 gives the list 200 and the detail the remaining 301; subtracting instead
        // of taking three fifths leaves no stray pixel.
        list_->setGeometry(0, 0, list, listHeight);
        detail_->setGeometry(0, listHeight, list, height - listHeight);
        loadRowsInViewSoon();
        return;
    }
    list_->setGeometry(0, 0, list, height);
    splitter_->setGeometry(list, 0, qRound(dividerWidth), height);
    splitter_->setValue(w.list);
    splitter_->setRange({smallestListWidth, w.greatestList});
    // The reset width is held to what fits: in a room of 550 the list may reach 263, so a reset
    // goes there and not to 300.
    splitter_->setReset(std::min(w.greatestList, initialListWidth));
    detail_->setGeometry(list + qRound(dividerWidth), 0, qRound(w.detail), height);
    // A taller list shows rows that may not be loaded yet.
    loadRowsInViewSoon();
}

void QuelboGitLogSurface::showEmptyState()
{
    const auto &git = models_.git.state();
    const auto texts = emptyStateTexts(git.gitStatus, git.gitBranch);
    // Also what emptyState() reports to callers, so it has to name the widget that is put on the
    // stack.
    emptyState_ = git.gitStatus == QLatin1String("Not a Git repository") ? notARepositoryState_ : noCommitsState_;
    emptyState_->messageLabel()->setText(texts.first);
    emptyState_->setColors(ink());
    stack_->setCurrentWidget(emptyState_);
}

// Brings every widget in line with the models and the colours. It may run often and for unrelated
// changes, so the costly or disturbing steps are guarded by comparisons.
void QuelboGitLogSurface::refresh()
{
    const auto &state = models_.repository.state();
    if (commits_->rowCount() == 0) {
        showEmptyState();
        return;
    }
    // Null tells callers of emptyState() that the commits are on show.
    emptyState_ = nullptr;
    stack_->setCurrentWidget(split_);
    delegate_->setInk(ink());
    list_->viewport()->update();
    // The list's current row is the selected commit, wherever it came from,
    // unless the user went to a row whose commit is still on its way.
    if (!pendingRow_) {
        // setCurrentRow() signals at once, within the call; without this mark the handler would
        // take the move for a choice and send it back to the repository.
        followingSelection_ = true;
        // Empty both when no commit is selected and when the selected one is not among the list's
        // rows; either way the highlight goes.
        if (const auto row = state.selectedGitCommit ? commits_->rowOf(state.selectedGitCommit->hash) : std::nullopt) {
            // Both are tested because a row can be current without being selected.
            if (list_->currentRow() != *row || !list_->selectionModel()->isRowSelected(*row))
                list_->setCurrentRow(*row);
        } else {
            // Removes the highlight only; the current index stays, so the arrow keys go on from
            // there.
            list_->selectionModel()->clearSelection();
        }
        followingSelection_ = false;
    }
    splitter_->setColors(ink());
    // Choosing or dropping a commit changes how the room is shared, so a refresh has to place the
    // columns even when the size is the same.
    placeColumns();
    loadRowsInViewSoon();
    if (!state.selectedGitCommit) {
        detail_->setCurrentWidget(noSelection_);
        return;
    }
    detail_->setCurrentWidget(commitDetail_);
    subject_->setText(state.selectedGitCommit->subject);
    subject_->setToolTip(state.selectedGitCommit->subject);
    subject_->setColour(ink().colour(QuelboColourRole::text));
    hash_->setText(state.selectedGitCommit->shortHash);
    setTextColour(hash_, ink().colour(QuelboColourRole::faint));
    // styledInk_ starts empty, so the first pass with a commit styles the text area; later passes
    // do so only when the colours differ.
    if (styledInk_ != ink()) {
        // The dock's thin scroll indicators instead of the system's bars.
        styledInk_ = ink();
        QuelboDockStyle::styleTextArea(diff_, ink());
    }
    // Setting the text again would throw the reader back to the top, so a refresh that brings the
    // same diff leaves it alone.
    if (diff_->toPlainText() != state.selectedGitCommitDiff)
        diff_->setPlainText(state.selectedGitCommitDiff);
    setTextColour(diff_, ink().colour(QuelboColourRole::text));
    highlighter_->setColors(ink());
}

// Watches the diff text only. Returning true uses the key up before the text area sees it;
// everything else goes to the base class.
bool QuelboGitLogSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == diff_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Escape with a modifier held is left to others.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            list_->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QuelboWorkspaceViewBase::eventFilter(watched, event);
}

/*
 * Builds the commit view's widgets once, then redraws them from the published Git state each time
 * a refresh runs. Handlers for ticks, typing and buttons do not update the widgets they affect;
 * they write to the working tree or repository controllers, and the changed state comes back
 * through the signals hooked up in the constructor. The static functions at the top make the
 * decisions (which page, whether Commit is allowed, where git's words go) from their arguments
 * alone, and refresh() applies them. A stack holds the commit form and two empty states, with the
 * conflict banner above it and git's full output below. Discarding a change takes a separate path
 * through a confirmation box that holds one candidate at a time.
 */
#include "QuelboCommitPanel.h"

#include "QuelboCommitChangeDelegate.h"
#include "QuelboCommitChangeRow.h"
#include "QuelboConflictBanner.h"

#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/vcs/QuelboGitStatusRules.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboAlertLayout.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/vcs/model/QuelboGitChangesModel.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// mainArea() compares the status with this text exactly, so it must stay identical to the status
// the Git model publishes for a folder without a repository.
const QString notARepository = QStringLiteral("Not a Git repository");

// Sets three roles because widgets draw their text from different ones: labels use WindowText,
// text editors Text, and buttons ButtonText. Working on a copy of the widget's palette leaves its
// other colours alone.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// The message box: a faint rounded field with a hairline around it.
class MessageFrame : public QWidget {
public:
    MessageFrame(const QuelboChromeColors &ink, QWidget *parent)
        : QWidget(parent)
        , ink_(ink)
    {
    }
    // The colours are held by value, so a theme change reaches the frame only through this call;
    // refresh() makes it while the form is showing.
    void setColors(const QuelboChromeColors &ink)
    {
        ink_ = ink;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen one unit wide is centred on its path, so the half-pixel inset keeps the line sharp
        // and inside the widget. A 100 by 60 frame is outlined from (0.5, 0.5) to (99.5, 59.5).
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::text), 0.14 / 0.88), 1));
        painter.setBrush(QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::text), 0.025 / 0.88));
        painter.drawRoundedRect(box, QuelboRadius::panel, QuelboRadius::panel);
    }

private:
    QuelboChromeColors ink_;
};
} // namespace

// Changes or the amend switch win over the status text. With a clean tree and amend on, the result
// is the form, which is how "Amend last commit" leads from the empty state to the message editor.
QuelboCommitPanel::MainArea QuelboCommitPanel::mainArea(bool hasChanges, bool amend, const QString &gitStatus)
{
    if (hasChanges || amend)
        return MainArea::commitForm;
    // Any other status, an error or an empty text included, counts as clean here.
    return gitStatus == notARepository ? MainArea::notARepository : MainArea::clean;
}

QList<QuelboCommitPanel::GitChange> QuelboCommitPanel::stageableChanges(const QList<GitChange> &changes)
{
    QList<GitChange> stageable;
    for (const GitChange &change : changes)
        if (!change.isConflicted())
            stageable << change;
    return stageable;
}

// Conflicted changes do not count. With a and b stageable, c conflicted and {a, b} selected, the
// result is true. With nothing but conflicts it is false, so the box does not look ticked over a
// list that cannot be included. Selected paths that are not among the changes are ignored.
bool QuelboCommitPanel::allIncluded(const QList<GitChange> &changes, const QSet<QString> &selected)
{
    const QList<GitChange> stageable = stageableChanges(changes);
    if (stageable.isEmpty())
        return false;
    for (const GitChange &change : stageable)
        if (!selected.contains(change.path))
            return false;
    return true;
}

// Two selected out of five stageable changes gives "2/5".
QString QuelboCommitPanel::counterText(int selected, int stageable)
{
    return QString::number(selected) + QLatin1Char('/') + QString::number(stageable);
}

// The message must hold more than white space. An amend may go ahead with nothing selected, since
// it can change the message alone: with the message "Fix" and a count of 0, the result is true
// when amending and false otherwise.
bool QuelboCommitPanel::canCommit(bool busy, bool hasConflicts, const QString &message, bool amend, int selectedCount)
{
    return !busy && !hasConflicts && !message.trimmed().isEmpty() && (amend || selectedCount > 0);
}

// Trimming first means that a trailing line break alone does not make a status multi-line. A
// status exactly as wide as the room still fits: 300 in 300 gives false, 310 in 300 gives true.
bool QuelboCommitPanel::showsWholeMessage(const QString &status, qreal statusWidth, qreal headerWidth)
{
    return status.trimmed().contains(u'\n') || statusWidth > headerWidth;
}

// The status is trimmed before the comparison but the summary is not, so the summary must come
// without surrounding white space to be recognised as the same text.
bool QuelboCommitPanel::showsMessageLine(const QString &status, const QString &summary)
{
    const QString said = status.trimmed();
    return !said.isEmpty() && said != summary;
}

// Trimming comes first so that leading blank lines do not yield an empty result: "\nA\nB" gives
// "A".
QString QuelboCommitPanel::firstLine(const QString &status) { return status.trimmed().section(u'\n', 0, 0); }

// The order matters. The stack must exist before the empty states and the commit page are put into
// it, and refreshNow() comes last because refresh() uses the widgets made here without checking
// them for null.
QuelboCommitPanel::QuelboCommitPanel(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The panel often shares a short sidebar: below the height its parts
    // need, it scrolls as a whole rather than squeezing them over each other.
    auto *body = new QWidget;
    auto *scroll = new QuelboThemedScrollView(Qt::Vertical, body, this);
    outer->addWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    banner_ = new QuelboConflictBanner(models_, body);
    column->addWidget(banner_);
    stack_ = new QStackedWidget(body);
    buildEmptyStates();
    commitPage_ = new QWidget(stack_);
    buildCommitArea(commitPage_);
    stack_->addWidget(commitPage_);
    column->addWidget(stack_, 1);
    // Placed below the stack rather than in one of its pages, so the same box serves the commit
    // form and the empty states.
    output_ = new QPlainTextEdit(body);
    output_->setReadOnly(true);
    output_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    output_->setAccessibleName(QStringLiteral("Git output"));
    output_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true));
    output_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    output_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    output_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The box takes keyboard focus so its text can be selected; Tab has to move on from it instead
    // of being kept by the editor.
    output_->setTabChangesFocus(true);
    output_->setVisible(false);
    auto *outputRow = new QHBoxLayout;
    outputRow->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::small, QuelboSpacing::regular, QuelboSpacing::regular);
    outputRow->addWidget(output_);
    column->addLayout(outputRow);

    refreshOn(models_.git, &QuelboGitModel::changed);
    refreshOn(models_.workingTree, &QuelboGitWorkingTreeController::changed);
    // The row of the file open in the editor is marked.
    refreshOn(models_.documents, &QuelboEditorTabsModel::selectedFileChanged);
    refreshNow();
}

QuelboCommitPanel::~QuelboCommitPanel()
{
    // The confirmation is a child of the window, not of the panel, so it would outlive the panel
    // unless removed here. The guarded pointer is already null if the box has gone.
    if (confirmation_)
        confirmation_->deleteLater();
}

// Creates the header, the change list and the message form, and connects their signals. Texts,
// ticks and enabled states that depend on Git are left to refresh().
void QuelboCommitPanel::buildCommitArea(QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, QuelboSpacing::tight, 0, QuelboSpacing::tight);
    column->setSpacing(0);
    const QPointer<QuelboCommitPanel> self(this);

    auto *header = new QWidget(page);
    header->setFixedHeight(QuelboControlSize::columnHeader);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, 0);
    headerRow->setSpacing(QuelboSpacing::narrow);
    includeAll_ = new QCheckBox(header);
    includeAll_->setAccessibleName(QStringLiteral("Include all changed files"));
    // Listens to clicked, not toggled: refresh() calls setChecked(), which emits toggled but not
    // clicked. With toggled, each redraw that moved the tick would rewrite the user's selection.
    connect(includeAll_, &QCheckBox::clicked, this, [self](bool on) {
        if (self)
            self->models_.workingTree.selectAllGitChanges(on);
    });
    headerRow->addWidget(includeAll_);
    branchIcon_ = new QLabel(header);
    headerRow->addWidget(branchIcon_);
    status_ = new QLabel(header);
    status_->setFont(QuelboStyle::font(QuelboTextSize::body));
    // Ignoring the text's own width lets the panel become narrower than a long status. The label
    // takes the space left in the row, and refresh() elides the text to fit it.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerRow->addWidget(status_, 1);
    headerRow->addSpacing(QuelboSpacing::narrow);
    counter_ = new QLabel(header);
    counter_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true));
    headerRow->addWidget(counter_);
    column->addWidget(header);

    // toggleIncluded(), openRow() and openRowMenu() turn a row number into a change through this
    // model, so the list must show it directly, without a sorting or filtering model in between.
    changesModel_ = new QuelboGitChangesModel(models_.workingTree, models_.git, this);
    list_ = new QuelboThemedListView(page);
    list_->setAccessibleName(QStringLiteral("Changes"));
    delegate_ = new QuelboCommitChangeDelegate(list_);
    list_->setItemDelegate(delegate_);
    list_->setUniformItemSizes(true);
    list_->setModel(changesModel_);
    // Space ticks "Include in commit"; Return and a click on the name open the diff.
    list_->setSpaceToggles(true);
    // Tells the list which part of a row is the box, so that a press there arrives as
    // rowControlClicked. pressRow() uses the same rectangle; the two must agree.
    list_->isRowControl = [this](const QModelIndex &index, const QPoint &at) {
        return QuelboCommitChangeRow::leadingBox(list_->visualRect(index)).contains(at);
    };
    connect(list_, &QuelboThemedListView::rowControlClicked, this, [this](const QModelIndex &index) { toggleIncluded(index.row()); });
    connect(list_, &QuelboThemedListView::rowToggled, this, [this](const QModelIndex &index) { toggleIncluded(index.row()); });
    connect(list_, &QuelboThemedListView::rowActivated, this,
            [this](const QModelIndex &index, const std::optional<QPoint> &position) { openRow(index.row(), position); });
    connect(list_, &QuelboThemedListView::rowContextMenuRequested, this,
            [this](const QModelIndex &index, const QPoint &position) { openRowMenu(index.row(), position); });
    // Two rows stay in view however short the panel is.
    list_->setMinimumHeight(2 * QuelboCommitChangeRow::height());
    column->addWidget(list_, 1);

    auto *form = new QWidget(page);
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular, 0);
    formColumn->setSpacing(QuelboSpacing::narrow);
    messageBox_ = new MessageFrame(ink(), form);
    // Room for three lines; the change list above takes what is left.
    auto *messageLayout = new QVBoxLayout(messageBox_);
    messageLayout->setContentsMargins(QuelboSpacing::regular + QuelboSpacing::hairline, QuelboSpacing::small, QuelboSpacing::regular + QuelboSpacing::hairline, QuelboSpacing::small);
    message_ = new QPlainTextEdit(messageBox_);
    message_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    // The layout's top and bottom margins, one small spacing each, are added to the height of
    // three text lines, along with two hairlines for the border.
    messageBox_->setFixedHeight(QuelboStyle::textHeight(message_, 3) + 2 * QuelboSpacing::small + 2 * QuelboLine::hairline);
    message_->setFrameShape(QFrame::NoFrame);
    message_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    message_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QuelboAppStyle::setSeeThrough(message_);
    message_->document()->setDocumentMargin(0);
    message_->setTabChangesFocus(true);
    message_->installEventFilter(this);
    // This runs for edits by the user and also when refresh() sets the text. In the second case
    // the text already equals the model's, so nothing is written back and the two cannot call each
    // other in a loop.
    connect(message_, &QPlainTextEdit::textChanged, this, [self] {
        if (!self)
            return;
        const QString text = self->message_->toPlainText();
        if (text != self->models_.git.state().gitCommitMessage)
            self->models_.workingTree.setGitCommitMessage(text);
        self->updatePlaceholder();
    });
    messageLayout->addWidget(message_);
    // Not part of the layout: it lies over the editor at a fixed place, and being created after
    // the editor it is drawn on top of it. Without the mouse attribute set below, clicks on it
    // would not reach the editor.
    placeholder_ = new QLabel(QStringLiteral("Commit Message"), messageBox_);
    placeholder_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder_->move(8 + 5, 8);
    placeholder_->adjustSize();
    formColumn->addWidget(messageBox_);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(QuelboSpacing::regular);
    amend_ = new QCheckBox(QStringLiteral("Amend"), form);
    amend_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    // As with the include box, clicked ignores the setChecked() in refresh(), so only the user's
    // own click writes the switch.
    connect(amend_, &QCheckBox::clicked, this, [self](bool on) {
        if (self)
            self->models_.workingTree.setGitAmend(on);
    });
    controls->addWidget(amend_);
    controls->addStretch(1);
    push_ = new QPushButton(QStringLiteral("Push"), form);
    push_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    connect(push_, &QPushButton::clicked, this, [self] {
        if (self)
            self->push();
    });
    controls->addWidget(push_);
    commit_ = new QPushButton(QStringLiteral("Commit"), form);
    commit_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium));
    commit_->setDefault(true);
    // Nothing is passed along: the message, the selection and the amend switch were written to the
    // model as the user changed them.
    connect(commit_, &QPushButton::clicked, this, [self] {
        if (self)
            self->models_.repository.commitGitChanges();
    });
    controls->addWidget(commit_);
    formColumn->addLayout(controls);

    auto *statusLine = new QHBoxLayout;
    statusLine->setContentsMargins(0, 0, 0, 0);
    spinner_ = new QuelboSpinner(12, form);
    statusLine->addWidget(spinner_);
    conflictNote_ = new QLabel(QStringLiteral("Resolve conflicts before committing."), form);
    conflictNote_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium));
    statusLine->addWidget(conflictNote_);
    statusLine->addStretch(1);
    formColumn->addLayout(statusLine);
    // In place of Push while HEAD is detached: why there is none.
    pushNote_ = new QLabel(form);
    pushNote_->setObjectName(QStringLiteral("pushNote"));
    pushNote_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    pushNote_->setWordWrap(true);
    pushNote_->setVisible(false);
    formColumn->addWidget(pushNote_);
    column->addWidget(form);
}

// Shared by the form's Push button and the one in the clean state.
void QuelboCommitPanel::push() { models_.repository.pushGit(); }

// Both states are made with an empty message; showEmptyState() fills it in before either is shown.
void QuelboCommitPanel::buildEmptyStates()
{
    const QPointer<QuelboCommitPanel> self(this);
    notARepositoryState_ = new QuelboActionEmptyState(
        ink(), QString(), {QuelboActionEmptyState::Action(QStringLiteral("Start a local repository"), std::nullopt, [self] {
            if (self)
                self->models_.repository.initializeGitRepository();
        })},
        std::nullopt, stack_);
    stack_->addWidget(notARepositoryState_);
    // Push must remain the first action, because showEmptyState() hides the first button when HEAD
    // is detached.
    cleanState_ = new QuelboActionEmptyState(ink(), QString(),
                                             {QuelboActionEmptyState::Action(QStringLiteral("Push"), std::nullopt,
                                                                             [self] {
                                                                                 if (self)
                                                                                     self->push();
                                                                             }),
                                              QuelboActionEmptyState::Action(QStringLiteral("Amend last commit"), std::nullopt,
                                                                             [self] {
                                                                                 if (self)
                                                                                     self->models_.workingTree.setGitAmend(true);
                                                                             })},
                                             QStringLiteral("Files you change appear here, ready to be committed."), stack_);
    stack_->addWidget(cleanState_);
}

// Meant for the two areas without a form; commitForm would fall through to the clean state. It
// reads the banner's visibility, so refresh() has to set that first.
void QuelboCommitPanel::showEmptyState(MainArea area)
{
    emptyState_ = area == MainArea::notARepository ? notARepositoryState_ : cleanState_;
    // A long message goes whole into the box below; the empty state keeps
    // its first line. While the banner speaks, the tree's own state is said here.
    emptyState_->messageLabel()->setText(area == MainArea::clean && banner_->isVisibleTo(this)
                                             ? QStringLiteral("Working tree clean")
                                             : firstLine(models_.git.state().gitStatus));
    if (area == MainArea::clean) {
        // No Push to offer from a detached HEAD; the footnote says why.
        const bool detached = models_.git.state().gitHeadDetached;
        // The state is reused, so the button and the footnote are set both ways each time.
        // Otherwise Push would stay hidden after a branch is checked out again.
        cleanState_->actionButtons().first()->setVisible(!detached);
        if (QLabel *footnote = cleanState_->footnoteLabel())
            footnote->setText(detached ? QuelboGitController::detachedPushRefusal(models_.git.state().gitBranch)
                                       : QStringLiteral("Files you change appear here, ready to be committed."));
    }
    emptyState_->setColors(ink());
    stack_->setCurrentWidget(emptyState_);
}

// Brings the whole panel in line with the models and can be run at any time. The banner is settled
// first, since the output box and the empty states ask whether it is visible. When an empty state
// is shown the function returns early, leaving the form's widgets as they were; they catch up the
// next time the form is shown.
void QuelboCommitPanel::refresh()
{
    const auto &git = models_.git.state();
    changes_ = models_.workingTree.gitChanges();
    const bool busy = git.gitOperationInProgress;
    const bool conflicts = !git.gitConflictPaths.isEmpty();

    // The banner stays until git ends the operation, conflicted files or not.
    banner_->setVisible(conflicts || models_.workingTree.gitConflictOperation().has_value());
    // The banner shows the status whole already while it stands.
    // Over the changes the header keeps their count; what git said last
    // goes on a line of its own below.
    const QString summary = QuelboGitStatusRules::gitStatusSummary(git.gitConflictPaths.size(), changes_.size(),
                                                                   models_.workingTree.gitConflictOperation());
    const bool onForm = mainArea(!changes_.isEmpty(), git.gitAmend, git.gitStatus) == MainArea::commitForm;
    const QString line = busy ? firstLine(git.gitStatus) : summary;
    // The width between the side margins of the output row below, which is also the room
    // showsWholeMessage() tests against.
    const int room = width() - 2 * QuelboSpacing::regular;
    // isVisibleTo() tells whether the banner would show along with the panel, so the answer is
    // right even while the panel itself is hidden; isVisible() would then be false. During an
    // operation the output box stays closed, because the header carries the progress text.
    const bool whole = !busy && !banner_->isVisibleTo(this)
                       && (onForm ? showsMessageLine(git.gitStatus, summary)
                                  : showsWholeMessage(git.gitStatus, status_->fontMetrics().horizontalAdvance(git.gitStatus), room));
    // Replacing the text would drop the user's selection and scroll position, so an unchanged
    // status is left in place.
    if (output_->toPlainText() != git.gitStatus.trimmed())
        output_->setPlainText(git.gitStatus.trimmed());
    output_->setVisible(whole);
    if (whole) {
        // As tall as the text, up to nine lines; beyond that it scrolls.
        const int lineHeight = output_->fontMetrics().lineSpacing();
        // The document height of a plain text editor is counted in lines, wrapped ones included,
        // not in pixels. A text of one line gets room for 2, one of five gets 5, and one of
        // fourteen gets 9 and scrolls.
        const int lines = int(std::clamp<qreal>(output_->document()->size().height(), 2, 9));
        // With a line height of 16 and a document margin of 4, nine lines take 144 + 8 pixels plus
        // two small spacings.
        output_->setFixedHeight(lines * lineHeight + 2 * QuelboSpacing::small + 2 * int(output_->document()->documentMargin()));
        setTextColour(output_, ink().colour(QuelboColourRole::text));
    }
    shownArea_ = mainArea(!changes_.isEmpty(), git.gitAmend, git.gitStatus);
    if (shownArea_ != MainArea::commitForm) {
        showEmptyState(shownArea_);
        return;
    }
    // A null empty state is how emptyState() tells callers that the form is showing.
    emptyState_ = nullptr;
    stack_->setCurrentWidget(commitPage_);

    // Conflicted files are left out of the total because they can never be ticked.
    const int stageable = stageableChanges(changes_).size();
    includeAll_->setChecked(allIncluded(changes_, git.selectedGitPaths));
    includeAll_->setToolTip(git.selectedGitPaths.isEmpty() ? QStringLiteral("Select all") : QStringLiteral("Clear selection"));
    branchIcon_->setPixmap(QuelboIcons::pixmap(QuelboIcon("arrow.triangle.branch"), ink().colour(QuelboColourRole::muted), 11, devicePixelRatioF()));
    // Cut to the label's present width, which is why resizeEvent() asks for another refresh.
    status_->setText(status_->fontMetrics().elidedText(line, Qt::ElideRight, status_->width()));
    status_->setToolTip(QString());
    setTextColour(status_, ink().colour(QuelboColourRole::muted));
    counter_->setText(counterText(git.selectedGitPaths.size(), stageable));
    setTextColour(counter_, ink().colour(QuelboColourRole::muted));

    // The delegate draws the rows from this context. The view does not notice a change in it, so
    // the repaint has to be requested on the next line.
    delegate_->setContext({models_.projectURL, models_.documents.selectedFileURL(), busy, ink()});
    list_->viewport()->update();

    static_cast<MessageFrame *>(messageBox_)->setColors(ink());
    // setPlainText() moves the cursor to the start and clears the undo history. Comparing first
    // keeps both intact while the user types, since each keystroke has already put the same text
    // into the model.
    if (message_->toPlainText() != git.gitCommitMessage)
        message_->setPlainText(git.gitCommitMessage);
    setTextColour(message_, ink().colour(QuelboColourRole::text));
    setTextColour(placeholder_, ink().colour(QuelboColourRole::muted));
    updatePlaceholder();
    amend_->setChecked(git.gitAmend);
    setTextColour(amend_, ink().colour(QuelboColourRole::text));
    push_->setEnabled(!busy);
    // Push and its note take turns: exactly one of them is meant to be seen, depending on whether
    // HEAD is detached.
    push_->setVisible(!git.gitHeadDetached);
    pushNote_->setVisible(git.gitHeadDetached);
    pushNote_->setText(git.gitHeadDetached ? QuelboGitController::detachedPushRefusal(git.gitBranch) : QString());
    setTextColour(pushNote_, ink().colour(QuelboColourRole::muted));
    commit_->setText(git.gitAmend ? QStringLiteral("Amend") : QStringLiteral("Commit"));
    // The prominent button: filled with the accent while it can be pressed.
    QPalette prominent = push_->palette();
    // Only the active and inactive groups get the accent. The disabled group keeps the colours
    // copied from Push, so Commit looks like an ordinary disabled button when it cannot be
    // pressed.
    prominent.setColor(QPalette::Active, QPalette::Button, ink().colour(QuelboColourRole::accent));
    prominent.setColor(QPalette::Inactive, QPalette::Button, ink().colour(QuelboColourRole::accent));
    prominent.setColor(QPalette::Active, QPalette::ButtonText, ink().colour(QuelboColourRole::onAccent));
    prominent.setColor(QPalette::Inactive, QPalette::ButtonText, ink().colour(QuelboColourRole::onAccent));
    commit_->setPalette(prominent);
    // A commit in the middle of a rebase would leave the branch behind: the banner's Continue finishes it.
    const bool rebasing = models_.workingTree.gitConflictOperation() == QuelboGitConflictOperation::rebase;
    // A rebase is passed in as if it were a conflict, so it blocks the commit even when no
    // conflicted path is left. Another operation, such as a merge, stops blocking once its
    // conflicts are resolved.
    commit_->setEnabled(canCommit(busy, conflicts || rebasing, git.gitCommitMessage, git.gitAmend, git.selectedGitPaths.size()));
    spinner_->setVisible(busy);
    // When a rebase also has conflicts, the conflict text wins, because those must be resolved
    // before the rebase can continue.
    conflictNote_->setText(conflicts ? QStringLiteral("Resolve conflicts before committing.")
                                     : QStringLiteral("A rebase is in progress: Continue Rebase above finishes it."));
    conflictNote_->setVisible(!busy && (conflicts || rebasing));
    setTextColour(conflictNote_, ink().colour(QuelboColourRole::highlight));
}

void QuelboCommitPanel::resizeEvent(QResizeEvent *event)
{
    QuelboWorkspaceViewBase::resizeEvent(event);
    // The new width also decides whether a status on an empty state has to move to the output box.
    scheduleRefresh(); // the status line is cut to the new width
}

// Hidden while the editor has focus, even if it is empty. It depends on both text and focus, so it
// is called after a text change, a focus change and a refresh.
void QuelboCommitPanel::updatePlaceholder()
{
    placeholder_->setVisible(message_->toPlainText().isEmpty() && !messageFocused_);
}

bool QuelboCommitPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Focus events are only noted here and go on to the editor, which needs them to show its
    // cursor.
    if (watched == message_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        messageFocused_ = event->type() == QEvent::FocusIn;
        updatePlaceholder();
    }
    // The keymap's commit key, in the message, does what the Commit button
    // does (and only when it may): the window's own use of the key waits.
    if (watched == message_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter is treated as Return and the keypad modifier is dropped. If the
        // shortcut is Ctrl+Return, Ctrl with the keypad's Enter therefore matches too.
        const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, key->key() == Qt::Key_Enter ? Qt::Key_Return : Qt::Key(key->key()));
        if (QKeySequence(pressed) == QuelboKeymap::sequence(QuelboShortcutID::commitFromMessage)) {
            // Qt asks with ShortcutOverride before it triggers a shortcut. Accepting it makes the
            // key arrive as an ordinary KeyPress, which comes through this filter again and takes
            // the branch below.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
            } else if (commit_->isEnabled() && commit_->isVisible()) {
                // click() sends the same signal as the mouse, so both ways of committing share one
                // handler.
                commit_->click();
            }
            // The key is consumed even when Commit is disabled, so it neither reaches the editor
            // as input nor does something else.
            return true;
        }
    }
    return QuelboWorkspaceViewBase::eventFilter(watched, event);
}

// Reached from a click on the box, the Space key and pressRow(). It writes the opposite of the
// state shown to the working tree and does not touch the row itself. A row number out of range
// does nothing.
void QuelboCommitPanel::toggleIncluded(int row)
{
    if (row < 0 || row >= changesModel_->rowCount())
        return;
    const QuelboGitChangeRow &shown = changesModel_->rowAt(row);
    // A conflict has no box and can never be included.
    if (shown.change.isConflicted() || models_.git.state().gitOperationInProgress)
        return;
    models_.workingTree.setGitPathSelected(shown.change.path, !shown.included);
}

// The position is in viewport coordinates, like the row rectangle it is tested against. Without
// one, the test is skipped and the row opens regardless.
void QuelboCommitPanel::openRow(int row, const std::optional<QPoint> &position)
{
    if (row < 0 || row >= changesModel_->rowCount())
        return;
    const GitChange change = changesModel_->rowAt(row).change;
    if (position && !QuelboCommitChangeRow::labelArea(list_->visualRect(changesModel_->index(row))).contains(*position))
        return;
    const QUrl url = QuelboCommitChangeRow::fileURL(models_.projectURL, change);
    // Folders have no diff to open, and a file that is no longer on disk, such as a deleted one,
    // is passed over silently.
    if (QuelboCommitChangeRow::isFolder(change) || !QFileInfo::exists(url.toLocalFile()))
        return;
    models_.workingTree.showWorkingTreeDiff(change);
}

void QuelboCommitPanel::pressRow(int row, const QPoint &position)
{
    if (row < 0 || row >= changesModel_->rowCount())
        return;
    // A press on the box area of a conflicted row also goes to toggleIncluded(), which ignores it,
    // so it does not open the diff.
    if (QuelboCommitChangeRow::leadingBox(list_->visualRect(changesModel_->index(row))).contains(position))
        toggleIncluded(row);
    else
        openRow(row, position);
}

void QuelboCommitPanel::openRowMenu(int row, const QPoint &globalPosition)
{
    if (row < 0 || row >= changesModel_->rowCount())
        return;
    // Copied because the menu stays open after this function returns. The list may change
    // meanwhile and the row number could then stand for another file.
    const GitChange change = changesModel_->rowAt(row).change;
    auto *menu = new QMenu(this);
    // The menu is a child of the panel, so without this a closed menu would stay in memory until
    // the panel goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *discard = menu->addAction(QStringLiteral("Discard Changes\u2026"));
    discard->setEnabled(!models_.git.state().gitOperationInProgress);
    const QPointer<QuelboCommitPanel> self(this);
    connect(discard, &QAction::triggered, this, [self, change] {
        if (self)
            self->askToDiscard(change);
    });
    menu->popup(globalPosition);
}

void QuelboCommitPanel::askToDiscard(const GitChange &change)
{
    // One confirmation at a time: a second request is ignored, so the candidate cannot be swapped
    // under a question that names another file. The guarded pointer becomes null when the box is
    // destroyed, which allows the next request.
    if (confirmation_)
        return;
    discardCandidate_ = change;
    auto *box = new QMessageBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Discard Changes?"));
    box->setText(box->windowTitle());
    box->setInformativeText(QStringLiteral("Discard all local changes to ") + change.path + QStringLiteral("? This action cannot be undone."));
    QPushButton *discard = box->addButton(QStringLiteral("Discard Changes"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    const QPointer<QuelboCommitPanel> self(this);
    connect(discard, &QPushButton::clicked, this, [self] {
        if (!self || !self->discardCandidate_)
            return;
        // The candidate is taken out before the discard starts, so a repeated click finds nothing
        // to do and discardCandidate() is already empty while the operation runs.
        const GitChange chosen = *std::exchange(self->discardCandidate_, std::nullopt);
        self->models_.repository.discardGitChanges(chosen);
    });
    // Any other way the alert closes forgets the candidate as well.
    connect(box, &QObject::destroyed, this, [self] {
        // After a confirmed discard the candidate is already empty and this changes nothing; it
        // matters for Cancel and for closing the box.
        if (self)
            self->discardCandidate_.reset();
    });
    QuelboAlertLayout::giveRoom(*box);
    QuelboAlertLayout::keepReturnOffDestructive(*box);
    confirmation_ = box;
    // open() returns at once instead of waiting for an answer, so the outcome arrives through the
    // connections above, which must be in place by now.
    box->open();
}

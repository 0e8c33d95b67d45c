/*
 * Shows the state of the project's analysis as one of several views in a stack, with a note above
 * it about running or outdated checks. refresh() reads the models, picks the view and hands it to
 * present() under a key, and the same key next time means that the view on screen is kept. The
 * list is a lasting widget backed by its own model, while the other views are built when needed
 * and deleted when replaced. Clicks go back out to the models, which fold a file, open a problem's
 * place or start an analysis.
 */
#include "QuelboProblemsSurface.h"

#include "QuelboProblemDelegate.h"
#include "QuelboProblemFileDelegate.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCard.h"
#include "apps/quelbo/workspace/chrome/QuelboRowKindDelegate.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceRecoveryModel.h"
#include "apps/quelbo/foundation/QuelboCheckerStatusText.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // The text may be a tool's error output, so anything that looks like markup in it has to
    // appear as written.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

// Asks what the project needs before the analyze task can run, taking the text of a failed run
// into account if there is one; the result is empty when nothing is needed.
std::optional<QuelboProjectNeed> analysisNeed(const QuelboRunController &execution, const std::optional<QString> &failure)
{
    return execution.projectNeed(QuelboProjectNeedAction::projectTask(QuelboProjectTask::analyze), failure);
}

} // namespace

QList<QuelboProblemsSurface::ProblemFile> QuelboProblemsSurface::problemFiles(const QList<QuelboProjectDiagnostic> &diagnostics)
{
    return QuelboProblemsListModel::group(diagnostics);
}

QString QuelboProblemsSurface::fileHelp(const ProblemFile &file) { return QuelboProblemsListModel::fileHelp(file); }

QString QuelboProblemsSurface::severityLabel(const QString &severity) { return QuelboProblemsListModel::severityLabel(severity); }

// Depends on its arguments alone, the current time included. Running checks come before the note
// on a modified file, and with neither there is no note.
std::optional<QuelboProblemsSurface::CheckNote>
QuelboProblemsSurface::checkNote(const QList<std::pair<QString, std::chrono::steady_clock::time_point>> &checks,
                                 std::chrono::steady_clock::time_point now, const std::optional<QString> &modifiedPythonFile)
{
    using namespace std::chrono;
    if (!checks.isEmpty()) {
        // The check that has run longest gives both the name and the time. With a.py started at
        // second 3, b.py at second 5 and now at 8, the name is "a.py and 1 more" and the elapsed
        // time 5000 ms.
        const auto earliest = std::min_element(checks.begin(), checks.end(),
                                               [](const auto &a, const auto &b) { return a.second < b.second; });
        QString name = QFileInfo(earliest->first).fileName();
        if (checks.size() > 1)
            name += QStringLiteral(" and %1 more").arg(checks.size() - 1);
        return CheckNote{QuelboCheckerStatusText::checking(name, duration_cast<milliseconds>(now - earliest->second)), true};
    }
    if (modifiedPythonFile)
        return CheckNote{QuelboCheckerStatusText::checkedAtLastSave(QFileInfo(*modifiedPythonFile).fileName()), false};
    return std::nullopt;
}

QuelboProblemsSurface::QuelboProblemsSurface(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
{
    refreshOn(models_.results, &QuelboToolResultsModel::changed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Above whatever the surface shows: what the diagnostics are of.
    noteRow_ = new QWidget(this);
    auto *noteLayout = new QHBoxLayout(noteRow_);
    noteLayout->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::small, QuelboSpacing::wide, QuelboSpacing::small);
    noteLayout->setSpacing(QuelboSpacing::regular);
    noteSpinner_ = new QProgressBar(noteRow_);
    // An empty range makes the bar show endless motion instead of progress.
    noteSpinner_->setRange(0, 0);
    noteSpinner_->setFixedSize(QuelboControlSize::busyBar, QuelboControlSize::bar);
    noteSpinner_->setTextVisible(false);
    noteLayout->addWidget(noteSpinner_, 0, Qt::AlignVCenter);
    note_ = label(QString(), QuelboStyle::font(QuelboTextSize::footnote), ink().colour(QuelboColourRole::muted), noteRow_);
    note_->setAccessibleName(QStringLiteral("Diagnostics status"));
    noteLayout->addWidget(note_, 1);
    noteRow_->hide();
    column->addWidget(noteRow_);
    // Repeats showCheckNote each second so that the elapsed time moves on; it is started only
    // while a check is running.
    noteTick_ = new QTimer(this);
    noteTick_->setInterval(1000);
    connect(noteTick_, &QTimer::timeout, this, &QuelboProblemsSurface::showCheckNote);
    refreshOn(models_.documentState, &QuelboDocumentStateModel::dirtyChanged);
    refreshOn(models_.documents, &QuelboEditorTabsModel::selectedFileChanged);
    stack_ = new QStackedLayout();
    stack_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(stack_, 1);
    problems_ = new QuelboProblemsListModel(models_.results, this);
    list_ = new QuelboThemedListView(this);
    list_->setVerticalPadding(4);
    list_->setAccessibleName(QStringLiteral("Problems"));
    // Holds although two delegates paint the rows, because both use
    // QuelboProblemFileDelegate::rowHeight. Giving one of them another height would break the
    // layout.
    list_->setUniformItemSizes(true);
    fileDelegate_ = new QuelboProblemFileDelegate(list_);
    problemDelegate_ = new QuelboProblemDelegate(list_);
    // Chooses the delegate for each row by its role, so header rows and problem rows can share one
    // list.
    list_->setItemDelegate(new QuelboRowKindDelegate(
        [this](const QModelIndex &index) -> QStyledItemDelegate * {
            if (index.data(QuelboProblemsListModel::IsFileRole).toBool())
                return fileDelegate_;
            return problemDelegate_;
        },
        list_));
    list_->setModel(problems_);
    // A click, Return or Space: a header folds its file, a problem opens its place.
    connect(list_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index, const std::optional<QPoint> &) {
        clickRow(index.row());
    });
    // The list enters the stack once and stays in it; present() therefore neither adds nor removes
    // it.
    stack_->addWidget(list_);
    // Comes last because refresh() uses the widgets, the model and the delegates created above.
    refreshNow();
}

QuelboProblemsSurface::~QuelboProblemsSurface() = default;

void QuelboProblemsSurface::analyze()
{
    models_.tools.runProjectTask(QuelboProjectTask::analyze);
}

// Makes the widget the visible one and remembers its key for the next refresh. A view other than
// the list is used once: it leaves the stack as soon as another takes its place.
void QuelboProblemsSurface::present(QWidget *widget, const QString &key)
{
    if (shown_ && shown_ != list_) {
        stack_->removeWidget(shown_);
        // Deleted later rather than at once, since the view may hold the very button whose click
        // led here.
        shown_->deleteLater();
    }
    shown_ = widget;
    shownKey_ = key;
    if (widget != list_)
        stack_->addWidget(widget);
    stack_->setCurrentWidget(widget);
}

std::optional<QuelboProblemsSurface::CheckNote> QuelboProblemsSurface::shownCheckNote() const
{
    // isHidden() tells whether the row itself was hidden, so the answer is the same while the
    // whole surface is off screen; isVisible() would then be false.
    if (noteRow_->isHidden())
        return std::nullopt;
    return CheckNote{note_->text(), !noteSpinner_->isHidden()};
}

void QuelboProblemsSurface::showCheckNote()
{
    // Only a file whose check came back has diagnostics of its last save.
    const auto &record = models_.store.project.lastTaskResult;
    const bool analyzed = record && record->task == QuelboProjectTask::analyze;
    // Set only if the last project task was an analysis and the document is dirty with a .py file
    // selected; otherwise no note about the last save appears.
    std::optional<QString> modified;
    if (analyzed && models_.documentState.isDirty())
        if (const auto selected = models_.documents.selectedFileURL(); selected && selected->path().endsWith(QLatin1String(".py")))
            modified = selected->toLocalFile();
    const auto note = checkNote(models_.results.state().fileChecks, std::chrono::steady_clock::now(), modified);
    noteRow_->setVisible(note.has_value());
    if (!note) {
        noteTick_->stop();
        return;
    }
    note_->setText(note->text);
    // The colour is set anew each time because the ink may have changed since the label was made.
    QPalette palette = note_->palette();
    palette.setColor(QPalette::WindowText, ink().colour(QuelboColourRole::muted));
    note_->setPalette(palette);
    noteSpinner_->setVisible(note->running);
    // The seconds of a running check count.
    if (note->running && !noteTick_->isActive())
        noteTick_->start();
    else if (!note->running)
        noteTick_->stop();
}

// The first case that applies wins: a running analysis, a failed one, found problems, a project
// that isn't ready, and last the empty state. A running analysis thus covers problems found
// earlier, and an error hides the list. Each case sets content_ before it compares keys, so
// content_ is right even when the view stays.
void QuelboProblemsSurface::refresh()
{
    showCheckNote();
    const auto &results = models_.results.state();
    const QString project = models_.projectURL.fileName();
    // The retry callback is handed to other widgets, so it checks that the surface still exists
    // before using it.
    const QPointer<QuelboProblemsSurface> self(this);
    const auto retry = [self] {
        if (self)
            self->analyze();
    };
    if (results.runningProjectTask == QuelboProjectTask::analyze) {
        content_ = Content::analyzing;
        // Building the view again on each change would restart the spinner's motion.
        if (shownKey_ == QStringLiteral("analyzing"))
            return;
        auto *view = new QWidget(this);
        auto *row = new QHBoxLayout(view);
        row->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider);
        row->setSpacing(QuelboSpacing::regular);
        auto *spinner = new QProgressBar(view);
        spinner->setRange(0, 0);
        spinner->setFixedSize(QuelboControlSize::busyBar, QuelboControlSize::bar);
        spinner->setTextVisible(false);
        row->addWidget(spinner, 0, Qt::AlignTop | Qt::AlignLeft);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(QuelboSpacing::tight);
        texts->addWidget(label(QStringLiteral("Analyzing ") + project + QStringLiteral("\u2026"),
                               QuelboStyle::font(QuelboTextSize::body, QFont::Medium), ink().colour(QuelboColourRole::text), view));
        texts->addWidget(label(QStringLiteral("Pyright is checking the project files."), QuelboStyle::font(QuelboTextSize::body),
                               ink().colour(QuelboColourRole::faint), view));
        row->addLayout(texts, 1);
        // The outer widget holds the row above a stretch, which keeps it at the top instead of
        // centred in the surface.
        auto *outer = new QWidget(this);
        auto *column = new QVBoxLayout(outer);
        column->setContentsMargins(0, 0, 0, 0);
        view->setParent(outer);
        column->addWidget(view);
        column->addStretch(1);
        present(outer, QStringLiteral("analyzing"));
        return;
    }
    if (results.analysisError) {
        content_ = Content::failure;
        const auto need = analysisNeed(models_.execution, results.analysisError);
        // The key holds the error text and whether there is a need. The same error going from
        // "failure:x" to "failure:x:need" rebuilds the view, which swaps the plain buttons for the
        // recovery card.
        const QString key = QStringLiteral("failure:") + *results.analysisError + (need ? QStringLiteral(":need") : QString());
        if (shownKey_ == key)
            return;
        auto *view = new QWidget(this);
        auto *column = new QVBoxLayout(view);
        column->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
        column->setSpacing(QuelboSpacing::regular);
        auto *text = label(QStringLiteral("Analysis failed: ") + *results.analysisError, QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true),
                           ink().colour(QuelboColourRole::error), view);
        // Lets the user select and copy the error.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(text);
        if (!need) {
            auto *buttons = new QHBoxLayout();
            buttons->setSpacing(QuelboSpacing::small);
            auto *again = new QPushButton(QStringLiteral("Try Again"), view);
            auto *openRun = new QPushButton(QStringLiteral("Open Run"), view);
            connect(again, &QPushButton::clicked, this, retry);
            connect(openRun, &QPushButton::clicked, this, [this] { models_.recovery->dockPanel(QuelboResultsSurface::run); });
            buttons->addWidget(again);
            buttons->addWidget(openRun);
            buttons->addStretch(1);
            column->addLayout(buttons);
        } else {
            column->addWidget(new QuelboRecoveryCard(models_.recovery.get(), ink(), *need, QStringLiteral("Try Again"), retry, view));
        }
        column->addStretch(1);
        present(view, key);
        return;
    }
    if (!problems_->files().isEmpty()) {
        content_ = Content::list;
        // The list isn't rebuilt like the other views, so new colours reach it through its
        // delegates, followed by a repaint.
        fileDelegate_->setInk(ink());
        problemDelegate_->setInk(ink());
        list_->viewport()->update();
        // The list's model brings the rows, so a list already on screen needs no further step.
        if (shown_ != list_)
            present(list_, QStringLiteral("list"));
        return;
    }
    // An analysis that came back (the check after a save, through the
    // language server) shows analysis can run: its clean answer is "No
    // problems", whatever the project environment still lacks.
    const auto &record = models_.store.project.lastTaskResult;
    const bool analyzed = record && record->task == QuelboProjectTask::analyze;
    const std::optional<QuelboProjectNeed> need = analyzed ? std::nullopt : analysisNeed(models_.execution, std::nullopt);
    if (need) {
        content_ = Content::notReady;
        // Title and message are both part of the key, so a different need replaces the card while
        // an unchanged one leaves it alone.
        const QString key = QStringLiteral("notReady:") + need->title() + need->message();
        if (shownKey_ == key)
            return;
        auto *view = new QWidget(this);
        auto *column = new QVBoxLayout(view);
        column->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
        column->setSpacing(QuelboSpacing::regular);
        column->addWidget(label(QStringLiteral("Project analysis is not ready."), QuelboStyle::font(QuelboTextSize::body, QFont::Medium),
                                ink().colour(QuelboColourRole::text), view));
        column->addWidget(new QuelboRecoveryCard(models_.recovery.get(), ink(), *need, std::nullopt, {}, view));
        column->addStretch(1);
        present(view, key);
        return;
    }
    content_ = Content::empty;
    // Two keys for one kind of view: the first analysis that comes back without problems must
    // replace the "not analyzed yet" text and its button.
    const QString key = analyzed ? QStringLiteral("empty:analyzed") : QStringLiteral("empty");
    if (shownKey_ == key)
        return;
    present(new QuelboActionEmptyState(
             ink(),
             analyzed ? QStringLiteral("No problems found in ") + project + u'.'
                      : QStringLiteral("The ") + project + QStringLiteral(" project has not been analyzed yet."),
             {QuelboActionEmptyState::Action(analyzed ? QStringLiteral("Analyze Again") : QStringLiteral("Analyze Now"), std::nullopt, retry)},
             analyzed ? QStringLiteral("Result from the latest analysis. The complete output remains available in Run.")
                      : QStringLiteral("Pyright will check the project and publish errors and warnings here."),
             this),
         key);
}

void QuelboProblemsSurface::toggleFile(const ProblemFile &file) { problems_->toggleFile(file.id); }

void QuelboProblemsSurface::selectProblem(const QuelboProjectDiagnostic &problem, const ProblemFile &file)
{
    selected_ = problem.id;
    // At the problem's own column: a long line may hold several.
    models_.documents.openFileSelecting(file.url, problem.line, problem.column, 0);
}

// Folds the file on a header row and opens the place on a problem row; a row outside the list is
// ignored.
void QuelboProblemsSurface::clickRow(int row)
{
    if (row < 0 || row >= problems_->rowCount())
        return;
    // A copy, not a reference: folding a file changes the model's rows while the item is still in
    // use.
    const QuelboProblemRow item = problems_->rowAt(row);
    list_->setCurrentRow(row);
    if (item.isFile()) {
        problems_->toggleFile(item.file.id);
        return;
    }
    // A row leads to its file by id, and selectProblem needs the file's URL; if no file has that
    // id, nothing opens.
    for (const ProblemFile &file : problems_->files())
        if (file.id == item.file.id)
            selectProblem(*item.problem, file);
}

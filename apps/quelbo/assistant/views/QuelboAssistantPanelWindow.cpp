/*
 * Hosts the chat panel in a top-level window and connects it to the models of one project window.
 * The panel reaches the host through three callbacks set in the constructor: one gathers the
 * context, two open a review of something a reply proposes. Context gathering is asynchronous,
 * first the editor's text and then its selection, with the path policy checked before either is
 * asked for. Proposals take effect only from the handler of a confirmed dialog. Models and dialogs
 * are held by QPointer, because they can disappear while a question or a future is pending, so
 * each use tests them first.
 */
#include "QuelboAssistantPanelWindow.h"

#include "QuelboAssistantPanelHosting.h"

#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "QuelboEditReviewDialog.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboAssistantEditsModel.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "libs/utilities/QuelboFuture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

namespace Hosting = QuelboAssistantPanelHosting;

// Larger files are not read from disk for the context: the panel sends
// only the first 24000 characters anyway.
constexpr qint64 largestFileRead = 1024 * 1024;

// The file's text as saved, when no editor gives it: UTF-8 only.
std::optional<QString> savedText(const QUrl &fileURL)
{
    // The size is tested before opening, so a large file is never loaded. A missing or unreadable
    // file fails at open() and gives no text.
    QFile file(fileURL.toLocalFile());
    if (file.size() > largestFileRead || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Stateless makes a multi-byte character cut off at the end of the data count as an error,
    // instead of being held back for a next call.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object; storing it as a QString runs the conversion, which has to
    // happen before hasError() means anything.
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Walks depth first, so files come out in tree order, with paths relative to the project folder. A
// folder adds no line of its own, and one whose children are not set contributes nothing.
void collectFiles(const QList<QuelboFileNode> &nodes, const QDir &project, QStringList &files)
{
    for (const QuelboFileNode &node : nodes) {
        if (!node.isDirectory)
            files.append(project.relativeFilePath(node.url.toLocalFile()));
        if (node.children)
            collectFiles(*node.children, project, files);
    }
}

} // namespace

QuelboAssistantPanelWindow *QuelboAssistantPanelWindow::showBeside(QWidget *projectWindow, QuelboWorkspaceSession &session,
                                                                   QuelboAssistantPanel::Services services)
{
    // A direct child counts as this session's chat window only when it holds the same tabs model;
    // a chat window made for other tabs is left alone.
    QuelboAssistantPanelWindow *known = nullptr;
    if (projectWindow)
        for (auto *child : projectWindow->findChildren<QuelboAssistantPanelWindow *>(Qt::FindDirectChildrenOnly))
            if (child->tabs_ == &session.parts().editorTabs)
                known = child;
    // Placement and the given services apply to a new window only. One that is found again keeps
    // its position, size and panel, and the services passed in are dropped.
    if (!known) {
        QuelboWorkspaceModel &model = session.model();
        known = new QuelboAssistantPanelWindow(projectWindow,
                                               {model.projectURL(), session.parts().editorTabs, session.parts().projectTree, session.parts().editorBridge,
                                                session.parts().assistantEditsModel, session.execution(), session.tools(),
                                                session.services().packages()},
                                               std::move(services));
        const QScreen *screen = projectWindow ? projectWindow->screen() : known->screen();
        const QRect projectFrame = projectWindow ? projectWindow->frameGeometry() : QRect(QPoint(), known->sizeHint());
        const QRect frame = Hosting::frameBeside(projectFrame, screen->availableGeometry());
        // The window manager draws the same frame around both windows: the
        // chat's own area is the frame less the project window's decoration.
        const QSize decoration = projectWindow ? projectWindow->frameGeometry().size() - projectWindow->size() : QSize();
        // For a top-level window move() takes the corner of the outer frame, but resize() takes
        // the area inside it. With a title bar of 30 pixels and no side borders, a frame of 380 by
        // 830 is therefore resized to 380 by 800.
        known->move(frame.topLeft());
        known->resize(frame.size() - decoration);
    }
    QuelboAssistantPanelWindow *window = known;
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Qt::Window makes this a window of its own although it has a parent, which still owns it. The
// model references are stored as guarded pointers, so a model may be destroyed before this window.
QuelboAssistantPanelWindow::QuelboAssistantPanelWindow(QWidget *projectWindow, Models models, QuelboAssistantPanel::Services services)
    : QWidget(projectWindow, Qt::Window), projectWindow_(projectWindow), projectURL_(models.projectURL), tabs_(&models.tabs),
      tree_(&models.tree), editor_(&models.editor), edits_(&models.edits), runs_(&models.runs),
      tools_(&models.tools), packages_(&models.packages),
      panel_(new QuelboAssistantPanel(std::move(services), this))
{
    setObjectName(QStringLiteral("assistantPanelWindow"));
    setWindowTitle(QStringLiteral("Assistant Chat — ") + QDir(models.projectURL.toLocalFile()).dirName());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel_);
    resize(Hosting::windowWidth, 720);

    // The callbacks are kept by the panel, so they capture a guarded pointer instead of this and
    // do nothing, or answer with no context, once the window is gone.
    const QPointer<QuelboAssistantPanelWindow> self(this);
    panel_->onRequestContext = [self]() -> QFuture<std::optional<QuelboAssistantContext>> {
        if (!self)
            return QtFuture::makeReadyFuture(std::optional<QuelboAssistantContext>());
        return self->requestContext();
    };
    panel_->onReviewEdit = [self](const QuelboAssistantEditProposal &proposal) {
        if (self)
            self->reviewEdit(proposal);
    };
    panel_->onReviewProjectAction = [self](const QuelboAssistantProjectActionProposal &proposal) {
        if (self)
            self->reviewProjectAction(proposal);
    };
    // The context bar shows the window's project and file from the start.
    connect(&models.tabs, &QuelboEditorTabsModel::selectedFileChanged, panel_,
            &QuelboAssistantPanel::refreshContext);
    // Runs after the callbacks are set, so that a refresh asking for the context finds
    // onRequestContext in place.
    panel_->refreshContext();
}

QuelboAssistantPanelWindow::~QuelboAssistantPanelWindow() = default;

QStringList QuelboAssistantPanelWindow::projectFiles() const
{
    QStringList files;
    if (tree_)
        collectFiles(tree_->roots(), QDir(projectURL_.toLocalFile()), files);
    return files;
}

// Answers with no context when the tabs or the editor are gone, at once when no file may be
// shared, and otherwise after two editor replies. Every new path through here must fulfil the
// promise, or the panel's future stays unfinished.
QFuture<std::optional<QuelboAssistantContext>> QuelboAssistantPanelWindow::requestContext()
{
    auto answer = QuelboFuture::promised<std::optional<QuelboAssistantContext>>();
    if (!tabs_ || !editor_) {
        answer.fulfil(std::nullopt);
        return answer.future;
    }
    // Shared because both callbacks below fill it in after this function has returned.
    auto state = std::make_shared<Hosting::WindowState>();
    state->projectURL = projectURL_;
    state->fileURL = tabs_->selectedFileURL();
    state->projectFiles = projectFiles();
    // Nothing of a file the assistant may not see is asked of the editor.
    if (!Hosting::context(*state).fileURL) {
        // Reached with no selected file, a refused file or an empty project address; the project
        // overview still goes out when there is a project.
        answer.fulfil(Hosting::context(*state));
        return answer.future;
    }
    const QPointer<QuelboActiveEditor> editor = editor_;
    const auto fulfil = answer.fulfil;
    QuelboFuture::whenFinished(editor->currentText(), this,
                               [editor, state, fulfil](const QFuture<QuelboEditorResult<QString>> &text) {
                                   // A cancelled future holds no result to read, so the count is
                                   // tested first; the result itself can also report a failure.
                                   // Both cases fall back to the saved file, and if that gives
                                   // nothing the context names the file without its text.
                                   if (text.resultCount() > 0 && text.result())
                                       state->fileText = *text.result();
                                   else
                                       state->fileText = savedText(*state->fileURL);
                                   // The editor may have gone while the text was on its way; the
                                   // answer then leaves without a selection.
                                   if (!editor) {
                                       fulfil(Hosting::context(*state));
                                       return;
                                   }
                                   QuelboFuture::whenFinished(
                                       editor->selectionRange(), editor.data(),
                                       [state, fulfil](const QFuture<QuelboEditorResult<QuelboEditorSelection>> &range) {
                                           // A failed request leaves the selection unset. Text and
                                           // range come from separate replies, so an edit between
                                           // them can push the range past the end of the text;
                                           // Hosting::context() cuts or drops it then.
                                           if (range.resultCount() > 0 && range.result())
                                               state->selection = *range.result();
                                           fulfil(Hosting::context(*state));
                                       });
                               });
    return answer.future;
}

void QuelboAssistantPanelWindow::reviewEdit(const QuelboAssistantEditProposal &proposal)
{
    if (!edits_)
        return;
    // One edit review is open at a time: a further proposal brings the open dialog forward and is
    // not queued. The pointer clears itself when the dialog is destroyed, which lets the next one
    // through.
    if (review_) {
        review_->raise();
        return;
    }
    const QPointer<QuelboAssistantEditsModel> edits = edits_;
    const QPointer<QuelboAssistantPanelWindow> self(this);
    const QList<QuelboAssistantEditProposal> batch{proposal};
    // The same road as the assistant column's approvals: the workspace checks
    // the file as it is now, writes it, tells the editor and logs the approval.
    review_ = QuelboEditReviewDialog::present(batch, this, [edits, self, batch] {
        if (!edits)
            return;
        // The model is the context of the continuation, so the continuation is dropped if the
        // model is destroyed before the apply finishes.
        edits->applyProposals(batch).then(
            edits.data(), [self](const QuelboAssistantEditOutcome &outcome) {
                // Success needs no message here, and without the window there is nothing to own
                // the box.
                if (outcome || !self)
                    return;
                Q_EMIT self->editNotApplied(outcome.error().description);
                auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Change Not Applied"),
                                            QStringLiteral("The change was not applied."), QMessageBox::Ok, self.data());
                box->setInformativeText(outcome.error().description);
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->setWindowModality(Qt::WindowModal);
                box->open();
            });
    });
    if (review_)
        Q_EMIT editReviewShown(review_);
}

void QuelboAssistantPanelWindow::reviewProjectAction(const QuelboAssistantProjectActionProposal &proposal)
{
    if (!tabs_)
        return;
    // Unlike an edit review, an open question gives way to the newer one. Closing it does not
    // count as confirming, since its confirm button was not clicked.
    if (actionQuestion_)
        actionQuestion_->close();
    const Hosting::ActionReview review = Hosting::actionReview(proposal, projectURL_);
    auto *question = new QMessageBox(this);
    question->setIcon(review.allowed ? QMessageBox::Question : QMessageBox::Warning);
    question->setWindowTitle(QStringLiteral("Project Action"));
    question->setText(review.text);
    question->setInformativeText(review.informativeText);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    // Wide enough that the explanation reads as a paragraph, not a column.
    if (auto *explanation = question->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        explanation->setMinimumWidth(QuelboExtent::wide);
    // Stays null for a refused action, so the handler below cannot start one whichever way the box
    // is closed.
    QPushButton *confirm = nullptr;
    if (review.allowed) {
        confirm = question->addButton(review.confirmTitle, QMessageBox::AcceptRole);
        question->addButton(QMessageBox::Cancel);
        // Enter does not start it: the user picks the action by name.
        question->setDefaultButton(QMessageBox::Cancel);
    } else {
        question->addButton(QMessageBox::Ok);
    }
    // Copied because the proposal is only a reference and the user answers after this function has
    // returned.
    const QuelboAssistantProjectAction action = proposal.action;
    // The clicked button is compared by pointer, so Cancel, Escape and closing the box start
    // nothing.
    connect(question, &QMessageBox::finished, this, [this, question, confirm, action] {
        if (confirm && question->clickedButton() == confirm)
            startProjectAction(action);
    });
    actionQuestion_ = question;
    question->open();
    Q_EMIT projectActionReviewShown(question);
}

// Runs after the user's answer, when a model may have gone since the question opened, so each
// runner is tested again and a missing one means nothing starts.
void QuelboAssistantPanelWindow::startProjectAction(const QuelboAssistantProjectAction &action)
{
    if (!tabs_)
        return;
    switch (action.kind) {
    case QuelboAssistantProjectAction::Kind::projectTask:
        // A task action that names no task starts nothing.
        if (action.task && tools_)
            tools_->runProjectTask(*action.task);
        return;
    case QuelboAssistantProjectAction::Kind::runActiveConfiguration:
        if (runs_)
            runs_->runActiveConfiguration();
        return;
    case QuelboAssistantProjectAction::Kind::installProjectDependencies:
        // The call passes no package names, so nothing from the reply decides what is installed.
        if (packages_)
            packages_->installProjectDependencies();
        return;
    }
}

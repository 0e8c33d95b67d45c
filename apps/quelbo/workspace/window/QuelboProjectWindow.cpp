#include "QuelboProjectWindow.h"

#include "QuelboDetachedPanelView.h"
#include "QuelboWorkspaceView.h"
#include "apps/quelbo/workspace/chrome/QuelboWindowFrameFit.h"

#include "apps/quelbo/foundation/QuelboAfterStart.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "apps/quelbo/workspace/model/QuelboCheckerActivityModel.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"
#include "libs/view_helpers/QuelboStartupTraceWidgets.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceWindowLogging.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace {

// How long closing waits for the editor page's text before it goes by what
// the window already knows: a page that hangs must not keep the window open.
constexpr int editorTextWaitMs = 3000;
// How long it waits for the page to report typing the model has not heard of.
constexpr int editorReportWaitMs = 1000;

// A continuation for the model that reports once, on the window's thread
// and outside the model's own call: true when the model runs it, false when
// it drops it unrun (Cancel, a failed save, a newer question, the model gone).
QuelboEditorTabsModel::Continuation reportingContinuation(QObject *context, std::function<void(bool)> report)
{
    struct Once {
        QPointer<QObject> context;
        std::function<void(bool)> report;
        void fire(bool ran)
        {
            if (!report || !context)
                return;
            QMetaObject::invokeMethod(context.data(), [report = std::exchange(report, nullptr), ran] { report(ran); }, Qt::QueuedConnection);
        }
        ~Once() { fire(false); }
    };
    auto once = std::make_shared<Once>();
    once->context = context;
    once->report = std::move(report);
    return [once] { once->fire(true); };
}

} // namespace

namespace {
const QSize designedMinimumSize(640, 600);
} // namespace

QuelboProjectWindow::QuelboProjectWindow(std::shared_ptr<QuelboWorkspaceSession> session, QWidget *parent)
    : QMainWindow(parent)
    , session_(std::move(session))
    , model_(&session_->model())
{
    setWindowTitle(QFileInfo(model_->projectURL().toLocalFile()).fileName());
    setMinimumSize(designedMinimumSize);
    resize(1060, 760);
    // The window comes back where and as large as the user left it; Qt's
    // geometry record also keeps the maximised state and moves a frame from
    // a screen that is gone onto one that is there.
    const QString saved = QuelboSettingsStore::standard().value(frameKey(model_->projectURL())).toString();
    if (!saved.isEmpty())
        restoreGeometry(QByteArray::fromBase64(saved.toLatin1()));
    // Either way it starts on the screen, small screens included.
    QuelboWindowFrameFit::fitIntoScreen(this, designedMinimumSize);
    frameSave_.setSingleShot(true);
    frameSave_.setInterval(400);
    connect(&frameSave_, &QTimer::timeout, this, &QuelboProjectWindow::saveFrame);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (frameSave_.isActive())
            saveFrame();
    });
    view_ = new QuelboWorkspaceView(QuelboWorkspaceWindowParts::fromSession(*session_), this);
    setCentralWidget(view_);
    // The project's language server warms up once the start has settled and
    // the window is first used: its first analysis takes a processor or two
    // for seconds, and the memory of a project's worth of types, which a
    // window that is only looked at never needs.
    // A file opened later (from the command line, or the first one the
    // user opens) is the one checked ahead when none was open.
    connect(&model_->editorTabs(), &QuelboEditorTabsModel::selectedFileChanged, this, [this] {
        if (checkerPrepared_)
            prepareChecker();
    });
    QuelboAfterStart::runOnFirstUse([self = QPointer(this)] {
        if (!self)
            return;
        self->checkerPrepared_ = true;
        self->prepareChecker();
    });
}

QuelboProjectWindow::~QuelboProjectWindow()
{
    if (frameSave_.isActive())
        saveFrame();
    if (!closing_)
        view_->windowWillClose();
}

void QuelboProjectWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        QuelboStartupTraceWidgets::markWhenExposed(this, "window-mapped");
        // Once the window manager has framed it, its title bar counts too.
        QTimer::singleShot(0, this, [this] {
            if (frameGeometry() != geometry())
                QuelboWindowFrameFit::fitIntoScreen(this, designedMinimumSize);
        });
    }
    shown_ = true;
    view_->windowDidAppear();
}

QString QuelboProjectWindow::frameKey(const QUrl &projectURL)
{
    return QuelboWorkspaceWindowStateStore::keyPrefix(projectURL) + QStringLiteral("windowFrame");
}

void QuelboProjectWindow::saveFrame()
{
    frameSave_.stop();
    // Before the first show the frame is only the default, not the user's.
    if (!shown_)
        return;
    QuelboSettingsStore::standard().setValue(frameKey(model_->projectURL()), QString::fromLatin1(saveGeometry().toBase64()));
}

void QuelboProjectWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (shown_)
        frameSave_.start();
}

void QuelboProjectWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (shown_)
        frameSave_.start();
}

void QuelboProjectWindow::settleUnsavedEdits(UnsavedEdits how, std::function<void(bool settled)> done)
{
    if (how == UnsavedEdits::ask) {
        settleWaiters_.append(std::move(done));
        // One question at a time: a second request waits for its answer.
        if (settling_)
            return;
        settling_ = true;
    }
    const QPointer<QuelboProjectWindow> self(this);
    auto decide = [self, how, done = how == UnsavedEdits::ask ? nullptr : std::move(done)]() mutable {
        if (!self)
            return;
        const QuelboWorkspaceModelParts &m = self->session().parts();
        if (how == UnsavedEdits::ask) {
            m.editorTabs.resolveUnsavedChanges(std::nullopt, reportingContinuation(self, [self](bool settled) {
                if (self)
                    self->finishSettling(settled);
            }));
            return;
        }
        // A question still open is answered for the user: nobody is there.
        if (m.editorTabs.unsavedChangesConfirmationURL())
            m.editorTabs.takeUnsavedChangesContinuation();
        const auto file = m.editorTabs.selectedFileURL();
        if (!m.documentState.isDirty() || !file) {
            done(true);
            return;
        }
        const QString name = QFileInfo(file->path()).fileName();
        // Edits the session end leaves unsaved stay in their recovery copy,
        // written now, and are offered back at the next start.
        if (!m.editorTabs.autoSaveEnabled()) {
            m.documentSaving.flushRecoveryCopy();
            ALog(quelboWorkspaceWindowLog()).warning(QStringLiteral("[Quit] The unsaved changes of ") + name
                            + QStringLiteral(" were not saved: autoSave is off and the session ended without a chance to ask. "
                                             "They are kept for the next start."));
            done(true);
            return;
        }
        m.documentSaving.saveSelectedFile(false, [self, name, done = std::move(done)] {
            if (self && self->session().parts().documentState.isDirty())
                self->session().parts().documentSaving.flushRecoveryCopy();
            if (!self || self->session().parts().documentState.isDirty())
                ALog(quelboWorkspaceWindowLog()).warning(QStringLiteral("[Quit] The unsaved changes of ") + name
                                + QStringLiteral(" could not be saved before the session ended. They are kept for the next start."));
            done(true);
        });
    };

    // The web editor reports typing a moment after it happens: the page's
    // own text tells whether the last keystrokes are still unsaved.
    const QuelboWorkspaceModelParts &m = session_->parts();
    const auto file = m.editorTabs.selectedFileURL();
    if (!file || m.documentState.isDirty() || m.documentState.documentKind(file) != QuelboDocumentKind::text) {
        decide();
        return;
    }
    auto pending = std::make_shared<std::function<void()>>(std::move(decide));
    auto proceed = [pending] {
        if (auto next = std::exchange(*pending, nullptr))
            next();
    };
    QuelboFuture::then(m.editorBridge.currentText(), this, [self, file, proceed](const QuelboEditorResult<QString> &text) {
        if (!self || !text || self->session().parts().editorTabs.selectedFileURL() != file || self->session().parts().documentState.isDirty()
            || !self->session().parts().documentState.dirtyTracker().isDirty(*text, *file)) {
            proceed();
            return;
        }
        // The page's own report of this typing is on its way; saving before
        // it lands would see it as typing during the save. Wait for it, and
        // tell the model ourselves only when it does not come.
        QuelboDocumentStateModel *state = &self->session().parts().documentState;
        auto heard = std::make_shared<QMetaObject::Connection>();
        *heard = connect(state, &QuelboDocumentStateModel::dirtyChanged, self, [state, heard, proceed] {
            if (state->isDirty()) {
                disconnect(*heard);
                proceed();
            }
        });
        QTimer::singleShot(editorReportWaitMs, self, [self, file, text, heard, proceed] {
            disconnect(*heard);
            if (self && self->session().parts().editorTabs.selectedFileURL() == file && !self->session().parts().documentState.isDirty())
                self->session().parts().documentState.documentTextDidChange(*text, *file, std::nullopt);
            proceed();
        });
    });
    if (*pending)
        QTimer::singleShot(editorTextWaitMs, this, proceed);
}

void QuelboProjectWindow::finishSettling(bool settled)
{
    settling_ = false;
    const QList<std::function<void(bool)>> waiters = std::exchange(settleWaiters_, {});
    for (const auto &waiter : waiters)
        if (waiter)
            waiter(settled);
}

void QuelboProjectWindow::closeSettlingUnsavedEdits(UnsavedEdits how, std::function<void(bool closed)> done)
{
    const QPointer<QuelboProjectWindow> self(this);
    settleUnsavedEdits(how, [self, done = std::move(done)](bool settled) {
        if (self && settled && !self->closing_) {
            self->settled_ = true;
            self->close();
        }
        if (done)
            done(!self || self->closing_);
    });
}

void QuelboProjectWindow::prepareChecker()
{
    // A project with its language server turned off runs none.
    if (closing_ || !model_->projectStore().project.languageServerEnabled)
        return;
    // The file the user will ask about first, checked ahead; the whole
    // project is read for it. A server that runs takes nothing from this.
    QString file;
    if (const auto selected = model_->editorTabs().selectedFileURL(); selected && selected->path().endsWith(QLatin1String(".py")))
        file = selected->toLocalFile();
    QuelboLanguageServerClient::prepareProject(model_->projectURL().toLocalFile(), file);
}

void QuelboProjectWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || closing_)
        return;
    // The checker is kept while the window is in use; one ended after a
    // long while unused starts again as soon as the window is used again,
    // before the user asks it anything.
    const bool active = isActiveWindow();
    session_->parts().checkerActivity.setWindowInUse(active);
    if (active && checkerPrepared_)
        prepareChecker();
}

void QuelboProjectWindow::closeEvent(QCloseEvent *event)
{
    // Unsaved edits are settled before anything closes; the window closes
    // once they are, or stays when the user cancels or the save fails.
    const auto &selected = model_->editorTabs().selectedFileURL();
    const bool nothingToSettle = !selected
                                 || (!model_->documentState().isDirty() && model_->documentState().documentKind(selected) != QuelboDocumentKind::text);
    if (!closing_ && !settled_ && !nothingToSettle) {
        event->ignore();
        closeSettlingUnsavedEdits(UnsavedEdits::ask);
        return;
    }
    if (!closing_) {
        closing_ = true;
        saveFrame();
        view_->windowWillClose();
        session_->parts().checkerActivity.setWindowInUse(false);
        QuelboLanguageServerClient::closeProject(model_->projectURL().toLocalFile());
        Q_EMIT closed();
    }
    event->accept();
}

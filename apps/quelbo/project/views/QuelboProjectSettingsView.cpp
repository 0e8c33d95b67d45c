/*
 * Drives the settings dialog around one edit state, state_, shared with the section views, which
 * each get a reference to this class. Changes from the tabs, the file panels and the background
 * jobs go through edit(), which alters the state, refreshes the header, tabs, pages and footer,
 * and weighs the automatic Pyright install again when its key has changed. The Helper refresh and
 * the install set a busy flag first and come back through edit() with their answer. save() turns
 * the state into one result for the host.
 */
#include "QuelboProjectSettingsView.h"

#include "apps/quelbo/workspace/chrome/QuelboVerticalScrollArea.h"

#include "QuelboProjectEditorSettingsView.h"
#include "QuelboProjectInterpreterSettingsView.h"
#include "QuelboProjectRunSettingsView.h"
#include "QuelboProjectSettingsFooter.h"
#include "QuelboProjectSettingsHeader.h"
#include "QuelboProjectTaskSettingsView.h"

#include "apps/quelbo/editor/common/QuelboMarkerColors.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "libs/utilities/QuelboFuture.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, QuelboMarkerColors::withAlpha(p.color(QPalette::WindowText), 0.15));
    line->setPalette(p);
    return line;
}

} // namespace

QuelboProjectSettingsView::Panels QuelboProjectSettingsView::Panels::fileDialogs(QWidget *parent)
{
    // The callbacks can be copied and may outlive the widget; the guarded pointer then turns null
    // and the dialog opens without a parent.
    const QPointer<QWidget> owner(parent);
    Panels panels;
    panels.chooseScript = [owner](const std::optional<QString> &projectRoot) -> std::optional<QString> {
        QString start;
        // A missing root, or one that is not a folder, leaves start empty, and Qt then picks the
        // starting folder itself.
        if (projectRoot && QFileInfo(projectRoot->trimmed()).isDir())
            start = QDir::cleanPath(projectRoot->trimmed());
        const QString path = QFileDialog::getOpenFileName(owner, QStringLiteral("Choose Python Script"), start,
                                                          QStringLiteral("Python scripts (*.py)"));
        return path.isEmpty() ? std::nullopt : std::optional(path);
    };
    panels.chooseInterpreter = [owner]() -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(owner, QStringLiteral("Choose Python Interpreter"));
        return path.isEmpty() ? std::nullopt : std::optional(path);
    };
    panels.chooseDirectory = [owner](const QString &title, const QString &current) -> std::optional<QString> {
        const QString trimmed = current.trimmed();
        const QString start = !trimmed.isEmpty() && QFileInfo::exists(trimmed) ? trimmed : QString();
        const QString path = QFileDialog::getExistingDirectory(owner, title, start);
        return path.isEmpty() ? std::nullopt : std::optional(path);
    };
    return panels;
}

// Default panels can be made from this in the initialiser list because they need just the QWidget
// base, which is already built by then.
QuelboProjectSettingsView::QuelboProjectSettingsView(const QuelboProjectSettingsInitialState &initial, QuelboProjectSettingsSection section,
                                                     QuelboProjectAccessStatus accessStatus, Actions actions, QWidget *parent,
                                                     std::optional<Panels> panels)
    : QWidget(parent)
    , state_(initial, section)
    , accessStatus_(accessStatus)
    , actions_(std::move(actions))
    , panels_(panels ? std::move(*panels) : Panels::fileDialogs(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QuelboProjectSettingsHeader([this] { if (actions_.openProject) actions_.openProject(); }, this);
    column->addWidget(header_);
    column->addWidget(divider(this));

    auto *switcher = new QWidget(this);
    auto *switcherRow = new QHBoxLayout(switcher);
    switcherRow->setContentsMargins(QuelboSpacing::section, QuelboSpacing::wide, QuelboSpacing::section, QuelboSpacing::wide);
    sections_ = new QTabBar(switcher);
    sections_->setAccessibleName(QStringLiteral("Settings Section"));
    sections_->setDrawBase(false);
    sections_->setExpanding(false);
    sections_->setDocumentMode(true);
    // Tab numbers are positions in this list. refresh() uses the same number for the page stack,
    // so the pages below must be added in the same order.
    for (auto s : quelboProjectSettingsSectionAllCases())
        sections_->addTab(quelboProjectSettingsSectionTitle(s));
    switcherRow->addStretch(1);
    switcherRow->addWidget(sections_);
    switcherRow->addStretch(1);
    column->addWidget(switcher);
    column->addWidget(divider(this));

    pages_ = new QStackedWidget(this);
    // The section views receive this object while it is still being built: state_ is ready but
    // footer_ is not yet set. Their constructors may read the state but must not call edit(),
    // whose refresh uses the footer and all four views.
    interpreter_ = new QuelboProjectInterpreterSettingsView(*this);
    run_ = new QuelboProjectRunSettingsView(*this);
    tasks_ = new QuelboProjectTaskSettingsView(*this);
    editor_ = new QuelboProjectEditorSettingsView(*this);
    pages_->addWidget(formPage(interpreter_));
    // The run page scrolls its form itself beside its list of configurations,
    // which keeps its rows in sight: the sheet is never shorter than that list.
    pages_->addWidget(run_);
    pages_->addWidget(formPage(tasks_));
    pages_->addWidget(formPage(editor_));
    column->addWidget(pages_, 1);
    column->addWidget(divider(this));

    footer_ = new QuelboProjectSettingsFooter([this] { cancel(); }, [this] { save(); }, this);
    column->addWidget(footer_);

    // Connected after the tabs are added, because a QTabBar already reports a current tab when it
    // gets its first one. The flag drops the signals refresh() causes itself, and the index is
    // negative when there is no current tab.
    connect(sections_, &QTabBar::currentChanged, this, [this](int index) {
        if (!refreshing_ && index >= 0)
            selectSection(quelboProjectSettingsSectionAllCases().value(index));
    });
    refresh();
    // The automatic install is weighed once the dialog is up, and again
    // whenever one of its facts changes.
    automaticCheckKey_ = QuelboProjectSettingsRules::automaticPyrightCheckKey(state_);
    // The key is stored first, so an edit that leaves those facts alone does not post a second
    // check. With this as context, the posted call is dropped if the view is destroyed before it
    // runs.
    QTimer::singleShot(0, this, [this] { installPyrightIfNeeded(); });
}

// The raw pointers need no delete: the widgets they name are children in the Qt tree and go with
// the view.
QuelboProjectSettingsView::~QuelboProjectSettingsView() = default;

QWidget *QuelboProjectSettingsView::formPage(QWidget *section)
{
    // Made without a parent: setWidget() below hands the host to the scroll area, and the caller
    // must add the returned area to pages_, which then owns it.
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(QuelboSpacing::page, QuelboSpacing::broad, QuelboSpacing::page, QuelboSpacing::broad);
    column->addWidget(section);
    // The page scrolls up and down only: it is never narrower than its form
    // (the sheet's least width comes from it), and a short sheet scrolls
    // the form while Cancel and Save stay below it.
    auto *scroll = new QuelboVerticalScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(host);
    return scroll;
}

// The change runs before edit() returns, so callers can capture locals by reference and read what
// it wrote straight afterwards.
void QuelboProjectSettingsView::edit(const std::function<void(QuelboProjectSettingsEditState &)> &change)
{
    change(state_);
    refresh();
    const QString key = QuelboProjectSettingsRules::automaticPyrightCheckKey(state_);
    if (key != automaticCheckKey_) {
        automaticCheckKey_ = key;
        // Posted, not called here, because the install calls edit() itself and would otherwise run
        // nested inside the edit that triggered it.
        QTimer::singleShot(0, this, [this] { installPyrightIfNeeded(); });
    }
}

// A copy of the state at the time of the call; it does not follow later edits, so a view has to
// ask again on each refresh.
QuelboProjectInterpreterSettingsPresentation QuelboProjectSettingsView::interpreterPresentation() const
{
    QuelboProjectInterpreterSettingsPresentation p;
    p.interpreterMode = state_.interpreterMode;
    p.customInterpreterPath = state_.customInterpreterPath;
    p.projectRoot = state_.projectRoot;
    p.displayedHelperAvailable = state_.displayedHelperAvailable;
    p.displayedHelperVersion = state_.displayedHelperVersion;
    p.displayedVirtualEnvironmentPath = state_.displayedVirtualEnvironmentPath;
    p.displayedVirtualEnvironmentExists = state_.displayedVirtualEnvironmentExists;
    p.displayedVirtualEnvironmentFailure = state_.displayedVirtualEnvironmentFailure;
    p.displayedActivePythonVersion = state_.displayedActivePythonVersion;
    p.displayedActiveInterpreterPath = state_.displayedActiveInterpreterPath;
    p.displayedPythonRequirementStatus = state_.displayedPythonRequirementStatus;
    return p;
}

std::optional<QString> QuelboProjectSettingsView::saveValidationMessage() const
{
    return QuelboProjectSettingsRules::saveValidationMessage(state_);
}

void QuelboProjectSettingsView::refresh()
{
    // Moving the tab bar below emits currentChanged; without the flag that would lead through
    // selectSection() and edit() back into this method.
    refreshing_ = true;
    header_->setContent(QuelboProjectSettingsRules::title(state_.selectedSection), state_.projectName,
                        state_.projectRoot.value_or(noProjectFolderText()), accessStatus_);
    const int index = int(quelboProjectSettingsSectionAllCases().indexOf(state_.selectedSection));
    sections_->setCurrentIndex(index);
    pages_->setCurrentIndex(index);
    interpreter_->refresh();
    run_->refresh();
    tasks_->refresh();
    editor_->refresh();
    // The checks run again on each refresh, so the footer's message follows the edits as they are
    // made.
    const auto message = saveValidationMessage();
    footer_->setSaveState(message.has_value(), message);
    refreshing_ = false;
}

void QuelboProjectSettingsView::selectSection(QuelboProjectSettingsSection section)
{
    edit([section](QuelboProjectSettingsEditState &s) { s.selectedSection = section; });
}

void QuelboProjectSettingsView::save()
{
    // The rules give no result while a check fails, so calling save() directly cannot pass the
    // host settings that did not validate.
    const auto result = QuelboProjectSettingsRules::result(state_);
    if (!result)
        return;
    // The host applies the result and closes the dialog; a write it could not
    // make is said here, beside Save, and every edit stays.
    if (!actions_.save)
        return;
    // The footer is used after this call returns, so the host may close the dialog inside it but
    // must not delete the view there.
    const auto saved = actions_.save(*result);
    // A successful save passes no message, which clears the one left by an earlier failed try.
    footer_->setSaveFailure(saved ? std::nullopt : std::optional<QString>(QStringLiteral("Not saved. ") + saved.error()));
}

void QuelboProjectSettingsView::cancel()
{
    if (actions_.cancel)
        actions_.cancel();
}

void QuelboProjectSettingsView::refreshHelperStatus()
{
    // The flag is still set while an answer is awaited, so a second request in that time is
    // ignored.
    if (state_.isRefreshingHelperStatus || !actions_.refreshHelperStatus)
        return;
    edit([](QuelboProjectSettingsEditState &s) { s.isRefreshingHelperStatus = true; });
    // Bound to this view: once the dialog is gone the answer goes nowhere.
    QuelboFuture::then(actions_.refreshHelperStatus(), this, [this](const HelperStatus &status) {
        // The new status and the end of the busy state go into one edit, so no refresh shows one
        // without the other.
        edit([&status](QuelboProjectSettingsEditState &s) {
            QuelboProjectSettingsRules::applyHelperStatus(s, status);
            s.isRefreshingHelperStatus = false;
        });
    });
}

void QuelboProjectSettingsView::installPyright()
{
    if (state_.isInstallingPyright || !actions_.installPyright)
        return;
    // Just a starting value: the edit below replaces it with the mode the rules choose. If the
    // state says embedded, the rules switch it to the project environment, and the install is then
    // asked for that mode, in step with what the dialog shows.
    QuelboInterpreterMode mode = state_.interpreterMode;
    edit([&mode](QuelboProjectSettingsEditState &s) {
        mode = QuelboProjectSettingsRules::prepareModeForPyright(s);
        s.isInstallingPyright = true;
        s.pyrightInstallationError.reset();
    });
    QuelboFuture::then(actions_.installPyright(mode, state_.customInterpreterPath), this, [this](const InstallOutcome &outcome) {
        // A failure is recorded twice, as the install's error and as the environment's failure. On
        // success just the environment's failure needs clearing, since the install's error was
        // reset at the start.
        edit([&outcome](QuelboProjectSettingsEditState &s) {
            if (outcome) {
                QuelboProjectSettingsRules::applyHelperStatus(s, *outcome);
                // The sheet's own preparation went through.
                s.displayedVirtualEnvironmentFailure.reset();
            } else {
                s.pyrightInstallationError = outcome.error();
                s.displayedVirtualEnvironmentFailure = outcome.error();
            }
            // Cleared for both outcomes, so the install can be started again after a failure.
            s.isInstallingPyright = false;
        });
    });
}

void QuelboProjectSettingsView::installPyrightIfNeeded()
{
    if (!QuelboProjectSettingsRules::shouldInstallPyrightAutomatically(state_))
        return;
    // Set before the install starts, so a check posted by the install's own edits already finds
    // the attempt recorded.
    state_.automaticPyrightInstallationAttempted = true;
    installPyright();
}

void QuelboProjectSettingsView::chooseCustomInterpreter()
{
    if (!panels_.chooseInterpreter)
        return;
    // A cancelled panel gives nothing and the earlier path stays. The chosen path is stored as it
    // comes, without a check here.
    if (const auto path = panels_.chooseInterpreter())
        edit([&path](QuelboProjectSettingsEditState &s) { s.customInterpreterPath = *path; });
}

void QuelboProjectSettingsView::chooseScript()
{
    if (!panels_.chooseScript)
        return;
    // The project root is passed as the place to start, not as a limit: a script outside it is
    // accepted here.
    if (const auto path = panels_.chooseScript(state_.projectRoot))
        edit([&path](QuelboProjectSettingsEditState &s) { s.runScriptPath = *path; });
}

// The member pointer names both the path the panel starts from and the field that gets the answer.
// Passing the one for runWorkingDirectoryPath, for example, opens at that folder and replaces it,
// while other fields stay as they are.
void QuelboProjectSettingsView::chooseDirectory(const QString &title, QString QuelboProjectSettingsEditState::*field)
{
    if (!panels_.chooseDirectory)
        return;
    if (const auto path = panels_.chooseDirectory(title, state_.*field))
        edit([&path, field](QuelboProjectSettingsEditState &s) { s.*field = *path; });
}

void QuelboProjectSettingsView::openHelperDownload()
{
    // The action is empty where no download is offered; canOpenHelperDownload() tells callers this
    // beforehand.
    if (actions_.openHelperDownload)
        actions_.openHelperDownload();
}

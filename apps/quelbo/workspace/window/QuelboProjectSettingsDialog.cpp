/*
 * Shows a busy page first and swaps in the real settings view as soon as the helper model holds a
 * snapshot. Showing the dialog asks the run controller for a package refresh; the answer comes
 * back as a change of the helper model, which runs sync, where the view is built and the sheet is
 * grown to fit it. The view gets its commands as callbacks that hold the models and surfaces
 * weakly.
 */
#include "QuelboProjectSettingsDialog.h"

#include "apps/quelbo/workspace/chrome/QuelboWindowFrameFit.h"

#include "QuelboWorkspaceWindowSurfaces.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/workspace/model/QuelboProjectSettingsModel.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Closes the sheet through the model and forgets its snapshot, so the next
// opening reads the environment again.
void closeForgettingSnapshot(QuelboProjectSettingsModel &settings, QuelboHelperStatusModel &helper)
{
    settings.dismissProjectSettings();
    helper.setSettingsSnapshot(std::nullopt);
}

} // namespace

QuelboProjectSettingsDialog::QuelboProjectSettingsDialog(Models models, const QuelboChromeColors &ink, QWidget *parent)
    : QDialog(parent)
    , settingsModel_(&models.settings)
    , helper_(&models.helper)
    , execution_(&models.execution)
    , surfaces_(std::move(models.surfaces))
    , ink_(ink)
{
    setWindowTitle(QStringLiteral("Project Settings"));
    // Its first size while it waits; its least size is what the settings view needs.
    resize(560, 460);
    QuelboChromePainting::useDialogColours(this, ink);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    waiting_ = new QWidget(this);
    auto *column = new QVBoxLayout(waiting_);
    column->setSpacing(QuelboSpacing::medium);
    column->addStretch(1);
    auto *spinner = new QProgressBar(waiting_);
    // An empty range makes the bar run as a busy indicator instead of showing a percentage.
    spinner->setRange(0, 0);
    spinner->setFixedSize(QuelboControlSize::busyBar, QuelboControlSize::bar);
    spinner->setTextVisible(false);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *text = new QLabel(waitingText(), waiting_);
    text->setFont(QuelboStyle::font(QuelboTextSize::body));
    QPalette dim = text->palette();
    dim.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::muted));
    text->setPalette(dim);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    stack_->addWidget(waiting_);

    connect(&models.settings, &QuelboProjectSettingsModel::changed, this, &QuelboProjectSettingsDialog::sync);
    connect(&models.helper, &QuelboHelperStatusModel::changed, this, &QuelboProjectSettingsDialog::sync);
    // A snapshot may already be held before the sheet opens, and then no signal would announce it.
    // This call builds the settings view at once in that case.
    sync();
}

QuelboProjectSettingsDialogActions QuelboProjectSettingsDialog::actions() const
{
    // The callbacks capture these weak handles instead of the dialog, so one that runs after a
    // model or the surfaces are gone does nothing, and none of them keeps the surfaces alive.
    const QPointer<QuelboProjectSettingsModel> settings = settingsModel_;
    const QPointer<QuelboHelperStatusModel> helper = helper_;
    const std::weak_ptr<const QuelboWorkspaceWindowSurfaces> commands = surfaces_;
    QuelboProjectSettingsDialogActions actions;
    actions.cancel = [settings, helper] {
        if (settings && helper)
            closeForgettingSnapshot(*settings, *helper);
    };
    actions.openProject = [settings, helper, commands] {
        if (!settings || !helper)
            return;
        closeForgettingSnapshot(*settings, *helper);
        if (const auto surfaces = commands.lock())
            surfaces->showLauncher();
    };
    // Offered only where the application can download the installer.
    if (surfaces_ && surfaces_->canStartHelperInstallerDownload())
        actions.openHelperDownload = [commands] {
            if (const auto surfaces = commands.lock())
                surfaces->startHelperInstallerDownload();
        };
    return actions;
}

void QuelboProjectSettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    readSnapshot();
}

void QuelboProjectSettingsDialog::readSnapshot()
{
    // One read per showing; the snapshot arrives through the model.
    if (!helper_ || reading_ || helper_->state().projectSettingsSnapshot)
        return;
    // Set before the call, because a refresh that reports at once reaches sync, which clears the
    // flag. Set afterwards, it would stay true and block later reads.
    reading_ = true;
    if (execution_)
        execution_->refreshPackages();
}

void QuelboProjectSettingsDialog::sync()
{
    if (!helper_ || !settingsModel_ || settings_)
        return;
    const auto &snapshot = helper_->state().projectSettingsSnapshot;
    if (!snapshot)
        return;
    reading_ = false;
    settings_ = surfaces_->projectSettingsView(ink_, *snapshot, settingsModel_->state().projectSettingsInitialSection, actions(), this);
    // Without a view from the factory the waiting page stays, and the next change of either model
    // tries again.
    if (!settings_)
        return;
    stack_->addWidget(settings_);
    stack_->setCurrentWidget(settings_);
    fitSettingsView();
    settings_->setFocus();
}

void QuelboProjectSettingsDialog::fitSettingsView()
{
    // The waiting view is small; the settings view asks for more room. The
    // sheet grows to it (never past its window), keeping its centre.
    const QSize least = minimumSize().expandedTo(settings_->minimumSize()).expandedTo(settings_->minimumSizeHint());
    // The least size is applied last and so wins over the window's. With a least of 600x500 and a
    // hint of 900x800, a window of 800x700 gives 800x700, while one of 500x400 gives 600x500.
    QSize wanted = settings_->sizeHint().expandedTo(least);
    if (const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr)
        wanted = wanted.boundedTo(owner->size()).expandedTo(least);
    setMinimumSize(least);
    if (size().width() >= wanted.width() && size().height() >= wanted.height())
        return;
    // Only the side that is too short grows: 560x460 with 800x400 wanted becomes 800x460.
    resize(size().expandedTo(wanted));
    // Over its window and whole on the screen, however large the scale.
    QuelboWindowFrameFit::placeChildWindow(this, parentWidget());
}

/*
 * Puts the sidebar and a detail pane in a splitter and holds the view state that both are drawn
 * from. The selection methods change state_ and then go through viewStateDidChange(), which keeps
 * the state, redraws, signals and, for a new service, loads its data. refresh() updates the rows
 * first and then lets showDetail() reuse or replace the pane. Starting Docker Desktop runs through
 * callbacks that may arrive after the surface is gone, so they check a guarded pointer before
 * touching it. The function at the end registers the factory that builds the surface for a
 * session.
 */
#include "QuelboServicesSurface.h"

#include "QuelboAWSServicesSurface.h"
#include "QuelboAzureServicesSurface.h"
#include "QuelboDockerDesktopLauncher.h"
#include "QuelboDockerSection.h"
#include "QuelboGCloudServicesSurface.h"
#include "QuelboServicesPlaceMemory.h"
#include "QuelboServicesSidebar.h"
#include "apps/quelbo/environment/services/model/QuelboServicesSurfaceRules.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace Rules = QuelboServicesSurfaceRules;
namespace Docker = QuelboDockerRules;

} // namespace

QuelboServicesSurface::QuelboServicesSurface(QuelboServicesViewModels models, QuelboToolSurfaceLayout layout, QWidget *parent,
                                             CloudDetails cloudDetails)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
    , layout_(layout)
    , cloudDetails_(std::move(cloudDetails))
{
    // The kept state is taken over before the sidebar is made, so the first drawing already shows
    // the remembered place. Without a parent there is no memory, and the surface starts from the
    // default state.
    if (parent) {
        memory_ = &QuelboServicesPlaceMemory::of(*parent);
        state_ = memory_->kept();
    }
    const bool vertical = layout == QuelboToolSurfaceLayout::vertical;
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(vertical ? Qt::Vertical : Qt::Horizontal, this);
    // Dragging the handle stops at a pane's minimum size and cannot fold the pane away.
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);
    frame->addWidget(splitter_);

    sidebar_ = new QuelboServicesSidebar(*this);
    detailHost_ = new QStackedWidget;
    // The sidebar moves between 180 and 420 points; the detail keeps its
    // minimum and takes the rest.
    if (vertical) {
        sidebar_->setMinimumHeight(QuelboExtent::narrow);
        sidebar_->setMaximumHeight(QuelboExtent::wider);
        detailHost_->setMinimumHeight(QuelboExtent::regular);
    } else {
        sidebar_->setMinimumWidth(QuelboExtent::narrow);
        sidebar_->setMaximumWidth(QuelboExtent::wider);
        detailHost_->setMinimumWidth(QuelboExtent::medium);
    }
    // Neither pane was given a parent; the splitter takes ownership here. The order also fixes the
    // indexes used for the stretch factors.
    splitter_->addWidget(sidebar_);
    splitter_->addWidget(detailHost_);
    // When the window grows, the added space goes to the detail and the sidebar keeps its size.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({vertical ? 280 : 260, 10000});

    refreshOn(cloud(), &QuelboCloudController::changed);
    refreshOn(models_.helperStatus, &QuelboHelperStatusModel::changed);
    connect(this, &QuelboServicesSurface::viewStateChanged, this, &QuelboServicesSurface::scheduleRefresh);
    // Draws the rows and the detail from what is already known. Loading waits for showEvent(), so
    // a surface that is built but not shown fetches nothing.
    refreshNow();
}

bool QuelboServicesSurface::helperAvailable() const { return models_.helperStatus.state().helperAvailable; }

// Gives the section only while it is the pane on show. docker_ outlives a switch to a cloud
// service, so testing that pointer alone would also match a hidden section.
QuelboDockerSection *QuelboServicesSurface::dockerSection() const
{
    return docker_ && detail_.data() == docker_.data() ? docker_.data() : nullptr;
}

// ---- The selection rules -----------------------------------------------------------------

void QuelboServicesSurface::selectService(QuelboServiceKind service)
{
    // Compared before state_ changes; afterwards the two would be equal and the first load would
    // be skipped.
    const bool changed = service != state_.selectedService();
    state_.selectService(service);
    viewStateDidChange(changed);
}

void QuelboServicesSurface::selectDockerOverview()
{
    const bool changed = state_.selectedService() != QuelboServiceKind::docker;
    state_.selectDockerOverview();
    viewStateDidChange(changed);
}

void QuelboServicesSurface::selectDockerItem(const QuelboDockerSelection &selection)
{
    const bool changed = state_.selectedService() != QuelboServiceKind::docker;
    state_.selectDockerItem(selection);
    // Only a container is also selected in the cloud controller, and before the redraw, so the
    // refresh that follows sees both selections in step. Other kinds live in the view state alone.
    if (selection.kind == QuelboDockerSelection::Kind::container)
        cloud().selectDockerContainer(selection.identifier);
    viewStateDidChange(changed);
}

void QuelboServicesSurface::setDockerRootExpanded(bool expanded)
{
    state_.setDockerRootExpanded(expanded);
    // Opening or closing the tree does not change the service, so nothing is loaded.
    viewStateDidChange(false);
}

void QuelboServicesSurface::toggleDockerGroup(QuelboDockerGroup group)
{
    state_.toggleGroup(group);
    viewStateDidChange(false);
}

// The state is stored first, so whatever the redraw or a listener of the signal does, the memory
// already holds the new place. Loading comes last, when the chosen service's pane is in place to
// show the results.
void QuelboServicesSurface::viewStateDidChange(bool serviceChanged)
{
    if (memory_)
        memory_->keep(state_);
    refreshNow();
    Q_EMIT viewStateChanged();
    if (serviceChanged)
        loadSelectedServiceIfNeeded();
}

// ---- Actions ----------------------------------------------------------------------------

void QuelboServicesSurface::openDockerDesktop()
{
    // Does nothing while an earlier launch is still pending or when the engine is already
    // connected.
    if (state_.dockerLaunching() || Docker::isConnected(cloud().docker()))
        return;
    // The launch may answer after the surface has been closed; the pointer is then null and only
    // the controller's part is carried out.
    QPointer<QuelboServicesSurface> self(this);
    QuelboCloudController *controller = &cloud();
    // Disabled from the click on, so a second click cannot start a second launch.
    state_.setDockerLaunching(true);
    // Clears the refusal of an earlier try, so the new one does not start with the old answer
    // still on show.
    state_.setDockerLaunchRefused(false);
    viewStateDidChange(false);
    // The delay is copied into the callback, because the member could not be read once the surface
    // is gone.
    QuelboDockerDesktopLauncher::launch(controller, [self, controller, delay = dockerLaunchDelayMilliseconds_](bool accepted) {
        if (!accepted) {
            if (self) {
                // Clearing the flag lets the user try again; the guard at the top would otherwise
                // turn down every later click.
                self->state_.setDockerLaunching(false);
                self->viewStateDidChange(false);
            }
            // A client that cannot reach its engine keeps its own words, and
            // the section says how to start the engine instead.
            const auto &error = controller->docker().error;
            if (error && Docker::engineStartHint(*error)) {
                if (self) {
                    self->state_.setDockerLaunchRefused(true);
                    self->viewStateDidChange(false);
                }
                return;
            }
            controller->reportDockerDesktopMissing(Docker::dockerDesktopMissingText());
            return;
        }
        // The launching flag stays set through the whole delay, so further clicks are still
        // ignored until finishDockerLaunch() clears it.
        controller->reportDockerDesktopStarting(Docker::dockerDesktopStartingText());
        // The check runs once, whether or not this surface is still there;
        // the timer lives with the controller, which outlives every surface.
        QTimer::singleShot(delay, controller, [self, controller] {
            // The surface leaves its launching state before the check starts, so the check's
            // result meets a surface that accepts clicks again, even if the engine is still not
            // reachable.
            if (self)
                self->finishDockerLaunch();
            controller->refreshDocker();
        });
    });
}

void QuelboServicesSurface::finishDockerLaunch()
{
    state_.setDockerLaunching(false);
    viewStateDidChange(false);
}

void QuelboServicesSurface::unlinkCloudService(const QuelboCloudServiceLink &link)
{
    cloud().unlinkCloudService(link.id());
}

void QuelboServicesSurface::copyToClipboard(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

// `row` says what the action applies to and `item` which action to run. Disabled items are turned
// away here too, whatever the caller did.
void QuelboServicesSurface::runDockerMenuItem(const QuelboDockerRules::MenuItem &item, const QuelboDockerRules::Row &row)
{
    using A = QuelboDockerRules::MenuItem::Action;
    using Operation = QuelboHelperWire::DockerContainerOperation;
    if (!item.enabled)
        return;
    // Looks the container up by its identifier in the controller's current list, since the row may
    // be older than that list. If the container has gone, nothing is selected and no operation is
    // sent.
    const auto containerAction = [this, &row](Operation operation) {
        const auto &containers = cloud().docker().lists.containers;
        for (const auto &container : containers)
            if (container.id == row.selection.identifier) {
                // The container's details show the action's progress and, when it fails, why.
                selectDockerItem(row.selection);
                cloud().performDockerContainerAction(operation, container);
                return;
            }
    };
    // There is no default case, so compilers that check switches over enums can point out an
    // action added without one. Separators and group toggles do nothing here.
    switch (item.action) {
    case A::separator:
    case A::toggleGroup:
        break;
    case A::start:
        containerAction(Operation::start);
        break;
    case A::stop:
        containerAction(Operation::stop);
        break;
    case A::restart:
        containerAction(Operation::restart);
        break;
    case A::unpause:
        containerAction(Operation::unpause);
        break;
    case A::showDetails:
        selectDockerItem(row.selection);
        break;
    case A::copy:
        copyToClipboard(row.copyValue);
        break;
    case A::refresh:
        cloud().refreshDocker();
        break;
    case A::openDockerDesktop:
        openDockerDesktop();
        break;
    }
}

// ---- Drawing ----------------------------------------------------------------------------

void QuelboServicesSurface::refresh()
{
    // Set on each refresh rather than once, so the handle follows a change of theme.
    QuelboAppStyle::setHandleFill(splitter_, ink().colour(QuelboColourRole::hairline));
    sidebar_->refreshRows();
    // Has to run before dockerSection() is asked: it decides which pane is current. The other way
    // round, a Docker section just chosen would miss its refresh and one just left would still get
    // it.
    showDetail();
    if (auto *docker = dockerSection())
        docker->refresh();
}

void QuelboServicesSurface::showDetail()
{
    const QuelboServiceKind service = state_.selectedService();
    // A cloud detail is made anew each time its service is chosen, so its
    // confirmations and pickers start closed; a theme change remakes it too.
    // The Docker section is made once and follows the theme in its refresh.
    const bool docker = service == QuelboServiceKind::docker;
    // Refreshes come with each change of the controller, and without this return every one would
    // rebuild a cloud pane and lose what the user had open in it. With new colours a Docker pane
    // still returns here, while a cloud pane goes on to be remade.
    if (detail_ && detailService_ == service && (docker || detailInk_ == ink()))
        return;
    detailService_ = service;
    detailInk_ = ink();
    // removeWidget() only takes the pane out of the stack. deleteLater() leaves it alive until
    // control is back in the event loop, as this call may have started in one of the pane's own
    // handlers.
    if (cloudDetail_) {
        detailHost_->removeWidget(cloudDetail_);
        cloudDetail_->hide();
        cloudDetail_->deleteLater();
    }
    if (docker) {
        // Made at the first visit to Docker and then left in the stack, so coming back finds the
        // same section with its state.
        if (!docker_) {
            docker_ = new QuelboDockerSection(*this);
            detailHost_->addWidget(docker_);
        }
        detail_ = docker_.data();
    } else {
        // A service without an entry yields an empty function, and a blank widget takes its place
        // so that the stack has a page to show.
        const auto factory = cloudDetails_.value(int(service));
        cloudDetail_ = factory ? factory(models_, ink(), detailHost_) : new QWidget;
        detailHost_->addWidget(cloudDetail_);
        detail_ = cloudDetail_;
    }
    detailHost_->setCurrentWidget(detail_);
}

// Runs at every show, not just the first; loadSelectedServiceIfNeeded() decides whether there is
// anything to fetch.
void QuelboServicesSurface::showEvent(QShowEvent *event)
{
    QuelboWorkspaceViewBase::showEvent(event);
    // From the event loop: the window finishes showing first, and a surface
    // hidden again at once loads nothing.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<QuelboServicesSurface>(this)] {
            if (self && self->isVisible())
                self->loadSelectedServiceIfNeeded();
        },
        Qt::QueuedConnection);
}

void QuelboServicesSurface::loadSelectedServiceIfNeeded()
{
    const QuelboServiceKind service = state_.selectedService();
    // Reached both from showing the surface and from choosing a service. This test keeps the two
    // from fetching again what the rules say needs no first load, and it takes the helper's
    // availability into account.
    if (!Rules::needsFirstLoad(Rules::glance(service, cloud()), helperAvailable()))
        return;
    switch (service) {
    case QuelboServiceKind::docker:
        cloud().refreshDocker();
        break;
    case QuelboServiceKind::gcp:
        cloud().refreshGoogleCloud();
        break;
    case QuelboServiceKind::aws:
        cloud().refreshAWS();
        break;
    case QuelboServiceKind::azure:
        cloud().refreshAzure();
        break;
    }
}

// The table has no Docker entry because showDetail() builds that section itself. The keys are the
// service kinds cast to int, the same cast showDetail() uses to look them up.
void registerServicesSurface(QuelboWorkspaceSurfaceFactories &factories)
{
    // The clouds' panes follow the theme of the window they are shown in.
    QuelboServicesSurface::CloudDetails clouds;
    // The colours passed in are ignored by these three factories, yet showDetail() still makes a
    // new pane when they change.
    clouds.insert(int(QuelboServiceKind::gcp), [](const QuelboServicesViewModels &models, const QuelboChromeColors &,
                                                  QWidget *parent) -> QWidget * { return new QuelboGCloudServicesSurface(models, parent); });
    clouds.insert(int(QuelboServiceKind::aws), [](const QuelboServicesViewModels &models, const QuelboChromeColors &,
                                                  QWidget *parent) -> QWidget * { return new QuelboAWSServicesSurface(models, parent); });
    clouds.insert(int(QuelboServiceKind::azure), [](const QuelboServicesViewModels &models, const QuelboChromeColors &,
                                                    QWidget *parent) -> QWidget * { return new QuelboAzureServicesSurface(models, parent); });
    // The table is captured by value, so the factory stays usable after this function has
    // returned. Assigning replaces any factory already set for this surface.
    factories.resultsSurfaces[QuelboResultsSurface::services] = [clouds](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                         QuelboToolSurfaceLayout layout, QWidget *parent) -> QWidget * {
        // The view models come from the session on each call, so every surface works on its own
        // session's controller. The parent also matters beyond ownership: the constructor finds
        // the remembered place through it.
        return new QuelboServicesSurface({session.services().cloud(), session.parts().helperStatus}, layout, parent, clouds);
    };
}

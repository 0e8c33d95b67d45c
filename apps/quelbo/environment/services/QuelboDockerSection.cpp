/*
 * Draws the Docker pane from the controller's docker state and remembers in shown_ what the body
 * last displayed. The constructor builds the header, three stacked pages and the context bar;
 * refresh() then updates the header, gathers a new Shown and calls showBody() only when that or
 * the colours differ. showBody() updates the failure page in place or replaces the detail pane,
 * and arrangeActions() fits the failure texts and buttons to the width, as it does again on a
 * resize. Button clicks go to the surface, the controller or the helper model, and their results
 * are drawn by a later refresh().
 */
#include "QuelboDockerSection.h"

#include "QuelboDockerContainerDetails.h"
#include "QuelboDockerDashboard.h"
#include "QuelboDockerDetailCard.h"
#include "QuelboDockerResourceDetails.h"
#include "QuelboServicesSurface.h"
#include "apps/quelbo/environment/services/model/QuelboServicesSurfaceRules.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace {

QFont typeface(qreal points, QFont::Weight weight = QFont::Normal, bool monospaced = false)
{
    return QuelboStyle::font(points, weight, monospaced);
}
namespace Docker = QuelboDockerRules;
using Body = QuelboDockerRules::Body;

using QuelboChromePainting::setTextColour;

// Plain text keeps a "<" in a Docker or Helper message from being read as markup. The parent owns
// the label, so callers do not delete it.
QLabel *text(const QString &value, qreal points, const QColor &colour, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(value, parent);
    label->setFont(typeface(points, weight));
    label->setTextFormat(Qt::PlainText);
    setTextColour(label, colour);
    return label;
}

} // namespace

// Made without a parent, so the creator has to place it in a widget or layout. The surface is held
// by reference and must outlive the section; the page and context bar makers already read its
// colours and layout during construction. The icon and status text stay empty until the first
// refresh().
QuelboDockerSection::QuelboDockerSection(QuelboServicesSurface &surface)
    : QWidget(nullptr)
    , surface_(surface)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(QuelboControlSize::sectionHeader);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
    row->setSpacing(QuelboSpacing::regular);
    icon_ = new QLabel(header);
    icon_->setFixedSize(QuelboControlSize::glyph, QuelboControlSize::glyph);
    row->addWidget(icon_);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(QuelboSpacing::hairline);
    // Equal stretches above and below keep the two text lines in the middle of the fixed-height
    // header.
    lines->addStretch(1);
    title_ = new QLabel(QStringLiteral("Docker"), header);
    title_->setFont(typeface(QuelboTextSize::body, QFont::DemiBold));
    status_ = new QuelboElidedLabel(Qt::ElideRight, header);
    status_->setFont(typeface(QuelboTextSize::footnote));
    lines->addWidget(title_);
    lines->addWidget(status_);
    lines->addStretch(1);
    // The text column takes the spare width, which pushes the spinner and the refresh button to
    // the right edge and leaves a long status to be elided.
    row->addLayout(lines, 1);
    row->addSpacing(QuelboSpacing::regular);
    spinner_ = new QuelboSpinner(12, header);
    row->addWidget(spinner_);
    refreshButton_ = new QToolButton(header);
    refreshButton_->setAutoRaise(true);
    refreshButton_->setCursor(Qt::PointingHandCursor);
    refreshButton_->setToolTip(QStringLiteral("Refresh Docker services"));
    refreshButton_->setAccessibleName(QStringLiteral("Refresh Docker services"));
    refreshButton_->setIconSize(QSize(13, 13));
    QuelboAppStyle::setBare(refreshButton_);
    refreshButton_->setFixedSize(QuelboControlSize::rowButton, QuelboControlSize::rowButton);
    connect(refreshButton_, &QToolButton::clicked, this, [this] { surface_.cloud().refreshDocker(); });
    row->addWidget(refreshButton_);
    column->addWidget(header);
    headerLine_ = new QWidget(this);
    headerLine_->setFixedHeight(QuelboLine::hairline);
    headerLine_->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(headerLine_);

    pages_ = new QStackedWidget(this);
    // Both makers parent their page to the section; addWidget() below hands it to the stack, which
    // shows the first page added until showBody() picks one.
    connectingPage_ = makeConnectingPage();
    failurePage_ = makeFailurePage();
    detailPage_ = new QWidget(pages_);
    // Holds one detail pane at a time: showBody() takes the old one out before it adds the next.
    detailLayout_ = new QVBoxLayout(detailPage_);
    detailLayout_->setContentsMargins(0, 0, 0, 0);
    detailLayout_->setSpacing(0);
    pages_->addWidget(connectingPage_);
    pages_->addWidget(failurePage_);
    pages_->addWidget(detailPage_);
    column->addWidget(pages_, 1);
    column->addWidget(makeContextBar());
}

// Reads all state afresh, so an extra call costs little more than the header and the context bar.
// The order matters: a retry after a Helper start comes first, then the header, the new Shown, the
// comparison with the old one, and the context bar.
void QuelboDockerSection::refresh()
{
    // The Helper this section offered to start runs again: Docker is read
    // through it (whose publication draws the section anew).
    if (helperWasStopped_ && surface_.helperStatus().state().helperAvailable) {
        // Cleared before the call, so a redraw set off by refreshDocker() cannot ask for a second
        // refresh. A pass that finds the Helper installed but stopped during a failure sets the
        // flag; the next pass with the Helper available clears it and refreshes once.
        helperWasStopped_ = false;
        surface_.cloud().refreshDocker();
    }
    const QuelboChromeColors &ink = surface_.ink();
    // Taken after the possible refresh above, so the header and the body draw the state which that
    // call left behind.
    const auto &docker = surface_.cloud().docker();
    const bool failed = docker.error.has_value();
    const QColor accent = failed ? ink.colour(QuelboColourRole::error) : ink.colour(QuelboColourRole::accent);

    icon_->setPixmap(QuelboIcons::pixmap(QStringLiteral("shippingbox.fill"), accent, 14, devicePixelRatioF()));
    setTextColour(title_, ink.colour(QuelboColourRole::text));
    status_->setText(docker.extra.statusText);
    status_->setColour(failed ? ink.colour(QuelboColourRole::error) : ink.colour(QuelboColourRole::muted));
    // The label elides a long status, so the tooltip carries the whole of it.
    status_->setToolTip(docker.extra.statusText);
    spinner_->setVisible(docker.refreshing);
    // One answer decides both the icon's colour and whether the button is enabled, so the two
    // cannot disagree.
    const bool canRefresh = Docker::canRefresh(docker);
    refreshButton_->setIcon(QIcon(QuelboIcons::pixmap(QStringLiteral("arrow.clockwise"),
                                                      canRefresh ? ink.colour(QuelboColourRole::muted) : ink.colour(QuelboColourRole::faint), 13, devicePixelRatioF())));
    refreshButton_->setEnabled(canRefresh);
    QuelboChromePainting::setFill(headerLine_, ink.colour(QuelboColourRole::hairline));

    // Fields that do not belong to the chosen body keep their defaults, so an old hint or old
    // counts cannot make two equal bodies compare as different.
    Shown shown;
    shown.body = Docker::body(docker.refreshing, failed, Docker::hasNoResources(docker.lists));
    if (shown.body == Body::failure) {
        // Reading the optional relies on body() answering failure only when an error is present.
        shown.message = *docker.error;
        const auto &helper = surface_.helperStatus().state();
        // Only an installed Helper can be offered for starting. When none is installed, Docker's
        // own error stays as the message and the launch button stays on view.
        shown.helperStopped = !helper.helperAvailable && helper.helperInstalled;
        // Without a recorded start failure the text reads "Quelbo Helper is not running. Docker is
        // reached through it: choose Start Helper."; a recorded failure replaces the first
        // sentence. The engine hint is looked up only when the Helper is not the obstacle, and
        // after a refused launch the nothing-to-launch text goes before it.
        if (shown.helperStopped)
            shown.message = helper.helperStartFailure.value_or(QStringLiteral("Quelbo Helper is not running.")) + u' '
                + QStringLiteral("Docker is reached through it: choose Start Helper.");
        else if (const auto hint = Docker::engineStartHint(shown.message))
            shown.hint = surface_.viewState().dockerLaunchRefused() ? Docker::nothingToLaunchText() + u' ' + *hint : *hint;
        shown.launching = surface_.viewState().dockerLaunching();
        // Recorded for the failure body alone, where it helps decide whether launching is allowed.
        // Elsewhere it stays false, so this field does not cause a redraw each time a refresh
        // starts or ends.
        shown.refreshing = docker.refreshing;
    } else if (shown.body == Body::detail) {
        // The selection is looked up in the current lists, so the pane follows both the tree and
        // new data. Buttons are filled in only for a container, and counts only for the empty
        // alternative, which stands for the dashboard.
        shown.detail = Docker::detailFor(surface_.viewState().dockerSelection(), docker.lists);
        if (const auto *container = std::get_if<QuelboHelperWire::DockerContainer>(&shown.detail))
            shown.buttons = Docker::containerButtons(*container, docker);
        if (std::holds_alternative<std::monostate>(shown.detail))
            shown.counts = Docker::dashboardCounts(docker.lists);
    }
    // The Helper this section asked to start runs again: Docker is read through it.
    helperWasStopped_ = shown.helperStopped;
    const bool inkChanged = !(builtInk_ == ink);
    // A first Shown may equal the default one in shown_, so built_ forces the first draw. Colours
    // are compared separately because Shown does not hold them.
    if (!built_ || !(shown == shown_) || inkChanged) {
        const bool first = !built_;
        built_ = true;
        // The old value is saved for the comparison below, because shown_ and built_ must already
        // be new when showBody() runs: arrangeActions() asks inFailure(), which reads both.
        const Shown before = shown_;
        shown_ = shown;
        builtInk_ = ink;
        // The flag is true only when the detail pane needs to be made again. Going from a failure
        // back to the same container counts, since the body differs. A failure whose message alone
        // changed passes false, and updateFailure() still runs.
        showBody(shown, inkChanged || first || before.body != shown.body || !(before.detail == shown.detail)
                            || !(before.buttons == shown.buttons) || before.counts != shown.counts);
    }
    // Runs outside the comparison, because the context text, the engine and the bridge colour are
    // not part of Shown and can change while the body stays the same.
    updateContextBar();
}

// Expects shown_ to hold the same value already. The detailChanged flag matters to the detail body
// alone; the other two pages are kept and updated on each call.
void QuelboDockerSection::showBody(const Shown &shown, bool detailChanged)
{
    const QuelboChromeColors &ink = surface_.ink();
    switch (shown.body) {
    case Body::connecting:
        setTextColour(connectingText_, ink.colour(QuelboColourRole::muted));
        pages_->setCurrentWidget(connectingPage_);
        body_ = connectingPage_;
        break;
    case Body::failure:
        updateFailure(shown);
        pages_->setCurrentWidget(failurePage_);
        body_ = failurePage_;
        break;
    case Body::detail:
        // The card shows one record as it was when made: another record,
        // other buttons or other colours make a new one.
        if (detailChanged || !detail_) {
            if (detail_) {
                detailLayout_->removeWidget(detail_);
                // The redraw may have been started by a button inside this very pane, so deletion
                // waits for the event loop. Hiding the pane now keeps it off the screen until
                // then.
                detail_->hide();
                detail_->deleteLater();
            }
            // detail_ is a QPointer and turns null if the pane is destroyed elsewhere, which is
            // why the check above tests it as well as the flag.
            detail_ = detailPane(shown);
            detailLayout_->addWidget(detail_, 1);
        }
        pages_->setCurrentWidget(detailPage_);
        body_ = detail_;
        break;
    }
    // Side by side, the detail pane keeps room for its cards; the
    // connecting and failure columns fit any width.
    const bool wide = surface_.surfaceLayout() == QuelboToolSurfaceLayout::horizontal && shown.body == Body::detail;
    // Zero lifts the limit again, so the pane can become narrower than 320 once the detail body
    // gives way to another.
    pages_->setMinimumWidth(wide ? 320 : 0);
    // Comes last because the texts and the visible buttons decide the sizes. For the other bodies
    // it returns at once.
    arrangeActions();
}

// Made once by the constructor. Only the text needs a later update, so it is the one part kept in
// a member; the equal stretches hold the column in the middle.
QWidget *QuelboDockerSection::makeConnectingPage()
{
    auto *view = new QWidget(this);
    auto *outer = new QVBoxLayout(view);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(QuelboSpacing::regular);
    column->addWidget(new QuelboSpinner(16, view), 0, Qt::AlignHCenter);
    connectingText_ = text(QStringLiteral("Connecting to Docker through Quelbo Helper\u2026"), QuelboTextSize::body, surface_.ink().colour(QuelboColourRole::muted), view);
    column->addWidget(connectingText_, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);
    return view;
}

// Makes the parts and connects the buttons, while updateFailure() supplies the texts, icons and
// visibility and arrangeActions() the sizes. The hint, Start Helper and the download link start
// hidden, since each suits only some failures.
QWidget *QuelboDockerSection::makeFailurePage()
{
    const QuelboChromeColors &ink = surface_.ink();
    auto *view = new QWidget(this);
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(QuelboSpacing::medium);
    failureIcon_ = new QLabel(view);
    column->addWidget(failureIcon_, 0, Qt::AlignHCenter);
    failureTitle_ = text(QStringLiteral("Docker connection failed"), QuelboTextSize::title, ink.colour(QuelboColourRole::text), view, QFont::DemiBold);
    failureTitle_->setWordWrap(true);
    failureTitle_->setAlignment(Qt::AlignHCenter);
    column->addWidget(failureTitle_, 0, Qt::AlignHCenter);
    failureMessage_ = text(QString(), QuelboTextSize::body, ink.colour(QuelboColourRole::muted), view);
    failureMessage_->setWordWrap(true);
    failureMessage_->setAlignment(Qt::AlignHCenter);
    failureMessage_->setMaximumWidth(QuelboExtent::broad);
    // Lets the user copy the error text, for instance to search for it.
    failureMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(failureMessage_, 0, Qt::AlignHCenter);
    failureHint_ = text(QString(), QuelboTextSize::body, ink.colour(QuelboColourRole::text), view);
    failureHint_->setWordWrap(true);
    failureHint_->setAlignment(Qt::AlignHCenter);
    failureHint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failureHint_->hide();
    column->addWidget(failureHint_, 0, Qt::AlignHCenter);

    actions_ = new QWidget(view);
    // This has to stay a QBoxLayout: actionsInRow() and arrangeActions() cast the layout of
    // actions_ back to that type to read or turn its direction.
    auto *actions = new QBoxLayout(QBoxLayout::LeftToRight, actions_);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(QuelboSpacing::regular);
    launch_ = new QPushButton(actions_);
    launch_->setFont(typeface(QuelboTextSize::body));
    launch_->setAutoDefault(false);
    // Set apart from the label, which is emptied while a launch runs; the button keeps its name
    // for screen readers meanwhile.
    launch_->setAccessibleName(QStringLiteral("Launch Docker"));
    // While Docker Desktop starts, the label gives way to a progress indicator.
    launchSpinner_ = new QuelboSpinner(12, launch_);
    auto *inside = new QHBoxLayout(launch_);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(launchSpinner_, 0, Qt::AlignCenter);
    launchSpinner_->hide();
    connect(launch_, &QPushButton::clicked, this, [this] { surface_.openDockerDesktop(); });
    startHelper_ = new QPushButton(QStringLiteral("Start Helper"), actions_);
    startHelper_->setFont(typeface(QuelboTextSize::body));
    startHelper_->setAutoDefault(false);
    startHelper_->hide();
    connect(startHelper_, &QPushButton::clicked, this, [this] { surface_.helperStatus().startHelper(); });
    checkAgain_ = new QPushButton(QStringLiteral("Check Again"), actions_);
    checkAgain_->setFont(typeface(QuelboTextSize::body));
    // The other two buttons switch autoDefault off, which leaves this one as the default.
    checkAgain_->setDefault(true);
    connect(checkAgain_, &QPushButton::clicked, this, [this] { surface_.cloud().refreshDocker(); });
    download_ = new QLabel(actions_);
    download_->setFont(typeface(QuelboTextSize::body));
    download_->setTextFormat(Qt::RichText);
    // The label opens the address itself, so no handler for a clicked link is connected.
    download_->setOpenExternalLinks(true);
    download_->setCursor(Qt::PointingHandCursor);
    download_->hide();
    actions->addWidget(startHelper_, 0, Qt::AlignCenter);
    actions->addWidget(launch_, 0, Qt::AlignCenter);
    actions->addWidget(checkAgain_, 0, Qt::AlignCenter);
    actions->addWidget(download_, 0, Qt::AlignCenter);
    column->addWidget(actions_, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);
    // Scrolls when the column is too short for the whole of it.
    auto *page = new QWidget(this);
    fillDockerDetailsPage(page, view);
    return page;
}

// The page is reused from one failure to the next, so each choice sets both of its sides: visible
// or hidden, launching or idle. Setting one side only would leave traces of the previous failure.
// arrangeActions() has to follow, as the new texts need new heights.
void QuelboDockerSection::updateFailure(const Shown &shown)
{
    const QuelboChromeColors &ink = surface_.ink();
    failureIcon_->setPixmap(QuelboIcons::pixmap(QStringLiteral("shippingbox.and.arrow.backward"), ink.colour(QuelboColourRole::error),
                                                25, devicePixelRatioF()));
    setTextColour(failureTitle_, ink.colour(QuelboColourRole::text));
    failureMessage_->setText(shown.message);
    setTextColour(failureMessage_, ink.colour(QuelboColourRole::muted));
    failureHint_->setText(shown.hint);
    setTextColour(failureHint_, ink.colour(QuelboColourRole::text));
    failureHint_->setVisible(!shown.hint.isEmpty());
    if (shown.launching) {
        launch_->setText(QString());
        launch_->setIcon(QIcon());
        // An empty label would let the button shrink, so it is held at the width of its usual text
        // plus 36: a text of 90 pixels gives at least 126. The other branch removes that floor
        // with 0.
        launch_->setMinimumWidth(launch_->fontMetrics().horizontalAdvance(QStringLiteral("Launch Docker")) + 36);
    } else {
        launch_->setText(QStringLiteral("Launch Docker"));
        launch_->setIcon(QIcon(QuelboIcons::pixmap(QStringLiteral("play.fill"), ink.colour(QuelboColourRole::text), 11, devicePixelRatioF())));
        launch_->setMinimumWidth(0);
    }
    launchSpinner_->setVisible(shown.launching);
    // Without a running Helper nothing of Docker can be launched or checked:
    // starting the Helper is the one road.
    startHelper_->setVisible(shown.helperStopped);
    launch_->setVisible(!shown.helperStopped);
    launch_->setEnabled(Docker::canLaunch(shown.launching, shown.refreshing));
    // Judged from the message on display, which for a stopped Helper is the section's own text and
    // not Docker's. The member also lets downloadLink() answer without asking the widget.
    offersDownload_ = Docker::isDockerMissing(shown.message);
    download_->setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">Get Docker Desktop</a>")
                           .arg(Docker::dockerDesktopDownloadAddress(), ink.colour(QuelboColourRole::accent).name()));
    download_->setVisible(offersDownload_);
}

// False outside the failure body too, so false alone does not mean that the buttons are stacked.
bool QuelboDockerSection::actionsInRow() const
{
    if (!inFailure())
        return false;
    return static_cast<QBoxLayout *>(actions_->layout())->direction() == QBoxLayout::LeftToRight;
}

// Called after each body update and on each resize. The inFailure() test also covers a resize that
// arrives before the first refresh(), when built_ is still false.
void QuelboDockerSection::arrangeActions()
{
    if (!inFailure())
        return;
    // The message wraps within 560 points or the body, whichever is less;
    // its height follows from that width so no line is cut.
    const int width = std::clamp(pages_->width() - 44, 120, 560);
    failureMessage_->setFixedWidth(width);
    // An empty label has no height for a width (-1).
    failureMessage_->setFixedHeight(std::max(0, failureMessage_->heightForWidth(width)));
    failureHint_->setFixedWidth(width);
    failureHint_->setFixedHeight(std::max(0, failureHint_->heightForWidth(width)));
    // isHidden() tells which controls were hidden on purpose. isVisible() would be false for all
    // of them while the page is off the screen, and the row would then be measured as empty.
    QList<qreal> widths;
    for (QWidget *control : {static_cast<QWidget *>(startHelper_), static_cast<QWidget *>(launch_), static_cast<QWidget *>(checkAgain_),
                             static_cast<QWidget *>(download_)})
        if (!control->isHidden())
            widths.append(control->sizeHint().width());
    // The buttons may use the full width, without the 560 limit of the texts: pages 1000 wide
    // leave them 956. If the visible ones do not fit, they are stacked.
    const bool row = Docker::fitsInRow(pages_->width() - 44, widths, 8);
    static_cast<QBoxLayout *>(actions_->layout())->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void QuelboDockerSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeActions();
}

// Picks the view by the type held in the variant, at compile time for each alternative. The new
// pane is a child of detailPage_, and showBody() puts it in the layout.
QWidget *QuelboDockerSection::detailPane(const Shown &shown)
{
    const QuelboChromeColors &ink = surface_.ink();
    return std::visit(
        [&](const auto &record) -> QWidget * {
            using T = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return new QuelboDockerDashboard(shown.counts, ink, detailPage_);
            } else if constexpr (std::is_same_v<T, QuelboHelperWire::DockerContainer>) {
                // The callback lives on after this call and after shown is gone, so it holds its
                // own copy of the record. The controller is held by plain pointer and has to
                // outlive the pane.
                QuelboCloudController *cloud = &surface_.cloud();
                return new QuelboDockerContainerDetails(record, shown.buttons, ink,
                                                        [cloud, record](QuelboHelperWire::DockerContainerOperation operation) {
                                                            cloud->performDockerContainerAction(operation, record);
                                                        },
                                                        detailPage_);
            } else if constexpr (std::is_same_v<T, QuelboHelperWire::DockerImage>) {
                return new QuelboDockerResourceDetails(Docker::imageCard(record), ink, detailPage_);
            } else if constexpr (std::is_same_v<T, QuelboHelperWire::DockerNetwork>) {
                return new QuelboDockerResourceDetails(Docker::networkCard(record), ink, detailPage_);
            } else {
                // The last branch takes the alternative that is left, the volume. A new
                // alternative in Detail would land here and needs a branch of its own.
                return new QuelboDockerResourceDetails(Docker::volumeCard(record), ink, detailPage_);
            }
        },
        shown.detail);
}

// Both arrangements hold the same parts, so updateContextBar() need not know which was built. The
// surface's layout is read once, at construction.
QWidget *QuelboDockerSection::makeContextBar()
{
    auto *contextBar = new QWidget(this);
    auto *frame = new QVBoxLayout(contextBar);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    contextRule_ = new QWidget(contextBar);
    contextRule_->setFixedHeight(QuelboLine::hairline);
    contextRule_->setAttribute(Qt::WA_StyledBackground);
    frame->addWidget(contextRule_);
    auto *bar = new QWidget(contextBar);
    bar->setMinimumHeight(QuelboControlSize::footer);
    frame->addWidget(bar);

    context_ = new QuelboElidedLabel(Qt::ElideRight, bar);
    context_->setFont(typeface(QuelboTextSize::body));
    engine_ = text(QString(), QuelboTextSize::body, surface_.ink().colour(QuelboColourRole::muted), bar);
    // Shield and text share one widget, so either arrangement places them as a unit.
    auto *bridge = new QWidget(bar);
    auto *bridgeRow = new QHBoxLayout(bridge);
    bridgeRow->setContentsMargins(0, 0, 0, 0);
    bridgeRow->setSpacing(QuelboSpacing::narrow);
    shield_ = new QLabel(bridge);
    bridge_ = text(QStringLiteral("Helper bridge"), QuelboTextSize::body, surface_.ink().colour(QuelboColourRole::faint), bridge);
    bridgeRow->addWidget(shield_);
    bridgeRow->addWidget(bridge_);

    if (surface_.surfaceLayout() == QuelboToolSurfaceLayout::horizontal) {
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
        row->setSpacing(QuelboSpacing::small);
        // The context text takes the spare width and is elided first; the engine and the bridge
        // keep their own widths.
        row->addWidget(context_, 1);
        row->addSpacing(QuelboSpacing::regular);
        row->addWidget(engine_);
        row->addWidget(bridge);
    } else {
        auto *column = new QVBoxLayout(bar);
        column->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::small, QuelboSpacing::wide, QuelboSpacing::small);
        column->setSpacing(QuelboSpacing::tight);
        // A line each: side by side they do not fit the column.
        column->addWidget(context_);
        column->addWidget(engine_);
        column->addWidget(bridge, 0, Qt::AlignLeft);
    }
    return contextBar;
}

// isHidden() follows the setVisible() call in updateContextBar() and not whether the window is on
// screen, so the answer also holds before the section is shown.
QLabel *QuelboDockerSection::engineLabel() const { return engine_->isHidden() ? nullptr : engine_; }

void QuelboDockerSection::updateContextBar()
{
    const QuelboChromeColors &ink = surface_.ink();
    const auto &docker = surface_.cloud().docker();
    QuelboChromePainting::setFill(contextRule_, ink.colour(QuelboColourRole::hairline));
    context_->setText(Docker::contextText(docker));
    context_->setColour(ink.colour(QuelboColourRole::muted));
    const auto engine = Docker::engineText(docker);
    // The text is cleared as well as hidden, so no earlier version stays in the label once the
    // engine is unknown.
    engine_->setText(engine.value_or(QString()));
    engine_->setVisible(engine.has_value());
    setTextColour(engine_, ink.colour(QuelboColourRole::muted));
    // Shield and text share one colour: success while the Helper is available, faint otherwise.
    const QColor bridgeColour = surface_.helperAvailable() ? ink.colour(QuelboColourRole::success) : ink.colour(QuelboColourRole::faint);
    shield_->setPixmap(QuelboIcons::pixmap(QStringLiteral("checkmark.shield"), bridgeColour, 12, devicePixelRatioF()));
    setTextColour(bridge_, bridgeColour);
}

#include "QuelboDockerSection.h"

#include "QuelboDockerContainerDetails.h"
#include "QuelboDockerDashboard.h"
#include "QuelboDockerResourceDetails.h"
#include "QuelboServicesSurface.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/services/QuelboServicesSurfaceRules.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/services/QuelboCloudController.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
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

QWidget *hairline(QWidget *parent, const QuelboChromeColors &ink)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ink.hairline().name(QColor::HexArgb)));
    return line;
}

QLabel *text(const QString &value, qreal points, const QColor &colour, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(value, parent);
    label->setFont(typeface(points, weight));
    label->setTextFormat(Qt::PlainText);
    setTextColour(label, colour);
    return label;
}

} // namespace

QuelboDockerSection::QuelboDockerSection(QuelboServicesSurface &surface)
    : QWidget(nullptr)
    , surface_(surface)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(42);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
    row->setSpacing(QuelboSpacing::regular);
    icon_ = new QLabel(header);
    icon_->setFixedSize(16, 16);
    row->addWidget(icon_);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(QuelboSpacing::hairline);
    lines->addStretch(1);
    title_ = new QLabel(QStringLiteral("Docker"), header);
    title_->setFont(typeface(QuelboTextSize::body, QFont::DemiBold));
    status_ = new QuelboElidedLabel(Qt::ElideRight, header);
    status_->setFont(typeface(QuelboTextSize::footnote));
    lines->addWidget(title_);
    lines->addWidget(status_);
    lines->addStretch(1);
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
    refreshButton_->setStyleSheet(QuelboStyle::sheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: space(tight); }")));
    connect(refreshButton_, &QToolButton::clicked, this, [this] { surface_.cloud().refreshDocker(); });
    row->addWidget(refreshButton_);
    column->addWidget(header);
    headerLine_ = new QWidget(this);
    headerLine_->setFixedHeight(1);
    headerLine_->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(headerLine_);

    bodyHost_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(bodyHost_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    column->addWidget(bodyHost_, 1);
}

void QuelboDockerSection::refresh()
{
    const QuelboChromeColors &ink = surface_.ink();
    const auto &docker = surface_.cloud().docker();
    const bool failed = docker.error.has_value();
    const QColor accent = failed ? ink.colour(QuelboColourRole::error) : ink.palette.blue;

    icon_->setPixmap(QuelboIcons::pixmap(QStringLiteral("shippingbox.fill"), accent, 14, devicePixelRatioF()));
    setTextColour(title_, ink.primaryText());
    status_->setText(docker.extra.statusText);
    status_->setColour(failed ? ink.colour(QuelboColourRole::error) : ink.secondaryText());
    status_->setToolTip(docker.extra.statusText);
    spinner_->setVisible(docker.refreshing);
    const bool canRefresh = Docker::canRefresh(docker);
    refreshButton_->setIcon(QIcon(QuelboIcons::pixmap(QStringLiteral("arrow.clockwise"),
                                                      canRefresh ? ink.secondaryText() : ink.tertiaryText(), 13, devicePixelRatioF())));
    refreshButton_->setEnabled(canRefresh);
    headerLine_->setStyleSheet(QStringLiteral("background: %1;").arg(ink.hairline().name(QColor::HexArgb)));

    Shown shown;
    shown.body = Docker::body(docker.refreshing, failed, Docker::hasNoResources(docker.lists));
    if (shown.body == Body::failure) {
        shown.message = *docker.error;
        shown.launching = surface_.viewState().dockerLaunching();
        shown.refreshing = docker.refreshing;
    } else if (shown.body == Body::detail) {
        shown.detail = Docker::detailFor(surface_.viewState().dockerSelection(), docker.lists);
        if (const auto *container = std::get_if<QuelboHelperWire::DockerContainer>(&shown.detail))
            shown.buttons = Docker::containerButtons(*container, docker);
        if (std::holds_alternative<std::monostate>(shown.detail))
            shown.counts = Docker::dashboardCounts(docker.lists);
    }
    if (!built_ || !(shown == shown_) || !(builtInk_ == ink)) {
        built_ = true;
        shown_ = shown;
        builtInk_ = ink;
        buildBody(shown);
    }
    buildContextBar();
}

void QuelboDockerSection::buildBody(const Shown &shown)
{
    QuelboWorkspaceViewBase::clearLayout(bodyLayout_);
    launch_ = nullptr;
    checkAgain_ = nullptr;
    download_ = nullptr;
    failureMessage_ = nullptr;
    actions_ = nullptr;
    switch (shown.body) {
    case Body::connecting:
        body_ = connectingView();
        break;
    case Body::failure:
        body_ = failureView(shown);
        break;
    case Body::detail:
        body_ = detailPane(shown);
        break;
    }
    bodyLayout_->addWidget(body_, 1);
    // Side by side, the detail pane keeps room for its cards; the
    // connecting and failure columns fit any width.
    const bool wide = surface_.surfaceLayout() == QuelboToolSurfaceLayout::horizontal && shown.body == Body::detail;
    bodyHost_->setMinimumWidth(wide ? 320 : 0);
    arrangeActions();
}

QWidget *QuelboDockerSection::connectingView()
{
    const QuelboChromeColors &ink = surface_.ink();
    auto *view = new QWidget(bodyHost_);
    auto *outer = new QVBoxLayout(view);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(QuelboSpacing::regular);
    column->addWidget(new QuelboSpinner(16, view), 0, Qt::AlignHCenter);
    column->addWidget(text(QStringLiteral("Connecting to Docker through Quelbo Helper\u2026"), QuelboTextSize::body, ink.secondaryText(), view), 0,
                      Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);
    return view;
}

QWidget *QuelboDockerSection::failureView(const Shown &shown)
{
    const QuelboChromeColors &ink = surface_.ink();
    auto *view = new QWidget(bodyHost_);
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(QuelboSpacing::medium);
    auto *icon = new QLabel(view);
    icon->setPixmap(QuelboIcons::pixmap(QStringLiteral("shippingbox.and.arrow.backward"), ink.colour(QuelboColourRole::error), 25,
                                        devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(text(QStringLiteral("Docker connection failed"), QuelboTextSize::title, ink.primaryText(), view, QFont::DemiBold), 0, Qt::AlignHCenter);
    failureMessage_ = text(shown.message, QuelboTextSize::body, ink.secondaryText(), view);
    failureMessage_->setWordWrap(true);
    failureMessage_->setAlignment(Qt::AlignHCenter);
    failureMessage_->setMaximumWidth(560);
    failureMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(failureMessage_, 0, Qt::AlignHCenter);

    actions_ = new QWidget(view);
    auto *actions = new QBoxLayout(QBoxLayout::LeftToRight, actions_);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(QuelboSpacing::regular);
    launch_ = new QPushButton(actions_);
    launch_->setFont(typeface(QuelboTextSize::body));
    launch_->setAutoDefault(false);
    if (shown.launching) {
        // The label turns into a progress indicator while Docker Desktop starts.
        auto *progress = new QuelboSpinner(12, launch_);
        launch_->setMinimumWidth(launch_->fontMetrics().horizontalAdvance(QStringLiteral("Launch Docker")) + 36);
        auto *inside = new QHBoxLayout(launch_);
        inside->setContentsMargins(0, 0, 0, 0);
        inside->addWidget(progress, 0, Qt::AlignCenter);
        launch_->setAccessibleName(QStringLiteral("Launch Docker"));
    } else {
        launch_->setText(QStringLiteral("Launch Docker"));
        launch_->setIcon(QIcon(QuelboIcons::pixmap(QStringLiteral("play.fill"), ink.primaryText(), 11, devicePixelRatioF())));
    }
    launch_->setEnabled(Docker::canLaunch(shown.launching, shown.refreshing));
    connect(launch_, &QPushButton::clicked, this, [this] { surface_.openDockerDesktop(); });
    checkAgain_ = new QPushButton(QStringLiteral("Check Again"), actions_);
    checkAgain_->setFont(typeface(QuelboTextSize::body));
    checkAgain_->setDefault(true);
    connect(checkAgain_, &QPushButton::clicked, this, [this] { surface_.cloud().refreshDocker(); });
    actions->addWidget(launch_, 0, Qt::AlignCenter);
    actions->addWidget(checkAgain_, 0, Qt::AlignCenter);
    if (Docker::isDockerMissing(shown.message)) {
        download_ = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">Get Docker Desktop</a>")
                                   .arg(Docker::dockerDesktopDownloadAddress(), ink.palette.blue.name()),
                               actions_);
        download_->setFont(typeface(QuelboTextSize::body));
        download_->setTextFormat(Qt::RichText);
        download_->setOpenExternalLinks(true);
        download_->setCursor(Qt::PointingHandCursor);
        actions->addWidget(download_, 0, Qt::AlignCenter);
    }
    column->addWidget(actions_, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);
    arrangeActions();
    return view;
}

bool QuelboDockerSection::actionsInRow() const
{
    if (!actions_)
        return false;
    return static_cast<QBoxLayout *>(actions_->layout())->direction() == QBoxLayout::LeftToRight;
}

void QuelboDockerSection::arrangeActions()
{
    if (!actions_)
        return;
    // The message wraps within 560 points or the body, whichever is less;
    // its height follows from that width so no line is cut.
    if (failureMessage_) {
        const int width = std::clamp(bodyHost_->width() - 44, 120, 560);
        failureMessage_->setFixedWidth(width);
        failureMessage_->setFixedHeight(failureMessage_->heightForWidth(width));
    }
    QList<qreal> widths;
    for (QWidget *control : {static_cast<QWidget *>(launch_.data()), static_cast<QWidget *>(checkAgain_.data()),
                             static_cast<QWidget *>(download_.data())})
        if (control)
            widths.append(control->sizeHint().width());
    const bool row = Docker::fitsInRow(bodyHost_->width() - 44, widths, 8);
    static_cast<QBoxLayout *>(actions_->layout())->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void QuelboDockerSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeActions();
}

QWidget *QuelboDockerSection::detailPane(const Shown &shown)
{
    const QuelboChromeColors &ink = surface_.ink();
    return std::visit(
        [&](const auto &record) -> QWidget * {
            using T = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return new QuelboDockerDashboard(shown.counts, ink, bodyHost_);
            } else if constexpr (std::is_same_v<T, QuelboHelperWire::DockerContainer>) {
                QuelboCloudController *cloud = &surface_.cloud();
                return new QuelboDockerContainerDetails(record, shown.buttons, ink,
                                                        [cloud, record](QuelboHelperWire::DockerContainerOperation operation) {
                                                            cloud->performDockerContainerAction(operation, record);
                                                        },
                                                        bodyHost_);
            } else if constexpr (std::is_same_v<T, QuelboHelperWire::DockerImage>) {
                return new QuelboDockerResourceDetails(Docker::imageCard(record), ink, bodyHost_);
            } else if constexpr (std::is_same_v<T, QuelboHelperWire::DockerNetwork>) {
                return new QuelboDockerResourceDetails(Docker::networkCard(record), ink, bodyHost_);
            } else {
                return new QuelboDockerResourceDetails(Docker::volumeCard(record), ink, bodyHost_);
            }
        },
        shown.detail);
}

void QuelboDockerSection::buildContextBar()
{
    const QuelboChromeColors &ink = surface_.ink();
    const auto &docker = surface_.cloud().docker();
    if (contextBar_) {
        contextBar_->hide();
        contextBar_->deleteLater();
    }
    contextBar_ = new QWidget(this);
    auto *frame = new QVBoxLayout(contextBar_);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(hairline(contextBar_, ink));
    auto *bar = new QWidget(contextBar_);
    bar->setMinimumHeight(25);
    frame->addWidget(bar);

    context_ = new QuelboElidedLabel(Qt::ElideRight, bar);
    context_->setFont(typeface(QuelboTextSize::body));
    context_->setText(Docker::contextText(docker));
    context_->setColour(ink.secondaryText());
    const auto engine = Docker::engineText(docker);
    engine_ = engine ? text(*engine, QuelboTextSize::body, ink.secondaryText(), bar) : nullptr;
    const QColor bridgeColour = surface_.model().helper().helperAvailable ? ink.colour(QuelboColourRole::success)
                                                                          : ink.tertiaryText();
    auto *bridge = new QWidget(bar);
    auto *bridgeRow = new QHBoxLayout(bridge);
    bridgeRow->setContentsMargins(0, 0, 0, 0);
    bridgeRow->setSpacing(QuelboSpacing::narrow);
    auto *shield = new QLabel(bridge);
    shield->setPixmap(QuelboIcons::pixmap(QStringLiteral("checkmark.shield"), bridgeColour, 12, devicePixelRatioF()));
    bridge_ = text(QStringLiteral("Helper bridge"), QuelboTextSize::body, bridgeColour, bridge);
    bridgeRow->addWidget(shield);
    bridgeRow->addWidget(bridge_);

    if (surface_.surfaceLayout() == QuelboToolSurfaceLayout::horizontal) {
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
        row->setSpacing(QuelboSpacing::small);
        row->addWidget(context_, 1);
        row->addSpacing(QuelboSpacing::regular);
        if (engine_)
            row->addWidget(engine_);
        row->addWidget(bridge);
    } else {
        auto *column = new QVBoxLayout(bar);
        column->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::small, QuelboSpacing::wide, QuelboSpacing::small);
        column->setSpacing(QuelboSpacing::tight);
        column->addWidget(context_);
        auto *second = new QHBoxLayout;
        second->setSpacing(QuelboSpacing::small);
        if (engine_)
            second->addWidget(engine_);
        second->addWidget(bridge);
        second->addStretch(1);
        column->addLayout(second);
    }
    static_cast<QVBoxLayout *>(layout())->addWidget(contextBar_);
}

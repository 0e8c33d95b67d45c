#include "QuelboHelperPane.h"

#include "QuelboHelperPaneContent.h"
#include "apps/quelbo/preferences/model/QuelboHelperPreferenceModel.h"
#include "QuelboPaneConfirmation.h"
#include "QuelboStatusLine.h"
#include "QuelboSettingsForm.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdateCoordinator.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using Style = QuelboStatusLine::Tone;

namespace {

Style toneOf(QuelboHelperPaneContent::Tone tone)
{
    switch (tone) {
    case QuelboHelperPaneContent::Tone::success:
        return Style::success;
    case QuelboHelperPaneContent::Tone::warning:
        return Style::warning;
    case QuelboHelperPaneContent::Tone::failure:
        return Style::failure;
    case QuelboHelperPaneContent::Tone::none:
    case QuelboHelperPaneContent::Tone::secondary:
        break;
    }
    return Style::secondary;
}

void showLine(QuelboStatusLine *widget, const std::optional<QuelboHelperPaneContent::Line> &line)
{
    if (line)
        widget->showText(line->text, line->symbol, toneOf(line->tone));
    else
        widget->setVisible(false);
}

QPushButton *iconButton(const QString &text, const QString &symbol, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    if (!symbol.isEmpty())
        button->setIcon(QIcon(QuelboIcons::pixmap(symbol, QApplication::palette().color(QPalette::ButtonText), 14, button->devicePixelRatioF())));
    return button;
}

// A headline over a caption, the way the pane's action rows read.
QWidget *headlineBlock(QLabel *&headline, QLabel *&caption, const QString &title, const QString &text, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(QuelboSpacing::tight);
    headline = QuelboPaneStyle::label(title, 13, QFont::DemiBold, false, block);
    caption = QuelboPaneStyle::label(text, 11, QFont::Normal, true, block);
    column->addWidget(headline);
    column->addWidget(caption);
    return block;
}

} // namespace

QuelboHelperPane::Services QuelboHelperPane::defaultServices(QuelboHelperClient &client, QuelboHelperUpdates &updates)
{
    Services services;
    services.model = new QuelboHelperPreferenceModel(QuelboHelperPreferenceModel::defaultServices(client, updates));
    services.installerDownload = &updates.download();
    services.presentUpdatePanel = [&updates] { updates.coordinator().presentUpdatePanel(); };
    services.confirm = &quelboConfirmDestructiveAction;
    return services;
}

QuelboHelperPane::QuelboHelperPane(Services services, QWidget *parent)
    : QWidget(parent)
    , model_(services.model)
    , download_(services.installerDownload)
    , presentUpdatePanel_(std::move(services.presentUpdatePanel))
    , confirm_(services.confirm ? std::move(services.confirm) : Confirm(&quelboConfirmDestructiveAction))
{
    model_->setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    form_ = new QuelboSettingsForm(this);
    outer->addWidget(form_);

    // Connection
    auto *connection = form_->addSection(QStringLiteral("Connection"));
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(QuelboSpacing::wide);
        connectionGlyph_ = new QLabel;
        connectionGlyph_->setFixedSize(QuelboControlSize::tile, QuelboControlSize::tile);
        connectionGlyph_->setAlignment(Qt::AlignCenter);
        row->addWidget(connectionGlyph_);
        QWidget *texts = headlineBlock(connectionTitle_, connectionDetail_, QString(), QString(), nullptr);
        row->addWidget(texts, 1);
        refresh_ = iconButton(QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"), nullptr);
        connect(refresh_, &QPushButton::clicked, this, [this] { model_->refresh(); });
        row->addWidget(refresh_);
        quelboAddLayoutRow(connection, row);
    }

    // Installation
    auto *installation = form_->addSection(QStringLiteral("Installation"));
    installSection_ = installation;
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(QuelboSpacing::wide);
        row->addWidget(QuelboPaneStyle::symbol(QStringLiteral("shippingbox.and.arrow.backward"), QuelboStyle::colour(QuelboColourRole::info), 18), 0, Qt::AlignTop);
        row->addWidget(headlineBlock(installHeadline_, installCaption_, QString(), QString(), nullptr), 1);
        downloadButton_ = new QPushButton;
        connect(downloadButton_, &QPushButton::clicked, this, &QuelboHelperPane::pressDownload);
        row->addWidget(downloadButton_, 0, Qt::AlignTop);
        quelboAddLayoutRow(installation, row);
        auto *progress = new QWidget;
        auto *column = new QVBoxLayout(progress);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(QuelboSpacing::narrow);
        downloadProgress_ = new QProgressBar(progress);
        downloadProgress_->setRange(0, 1000);
        downloadProgress_->setTextVisible(false);
        downloadProgress_->setFixedHeight(QuelboControlSize::bar);
        installerLine_ = new QuelboStatusLine(progress);
        column->addWidget(downloadProgress_);
        column->addWidget(installerLine_);
        installation->addRow(progress);
    }

    // What Helper Adds
    auto *adds = form_->addSection(QStringLiteral("What Helper Adds"));
    for (const auto &[text, symbol] : {std::pair{QStringLiteral("Project virtual environments and native Python packages"), QStringLiteral("folder.badge.gearshape")},
                                       std::pair{QStringLiteral("External Python interpreters and the Project Terminal"), QStringLiteral("terminal")},
                                       std::pair{QStringLiteral("GitHub CLI account and repository operations"), QStringLiteral("arrow.triangle.branch")}}) {
        auto *line = new QuelboStatusLine(nullptr, 12);
        line->showText(text, symbol, Style::plain);
        adds->addRow(line);
    }

    // Technical Status
    auto *technical = form_->addSection(QStringLiteral("Technical Status"));
    {
        diagnosticsReading_ = new QWidget;
        auto *reading = new QHBoxLayout(diagnosticsReading_);
        reading->setContentsMargins(0, 0, 0, 0);
        reading->setSpacing(QuelboSpacing::regular);
        reading->addWidget(quelboSmallBusyIndicator(diagnosticsReading_));
        reading->addWidget(QuelboPaneStyle::label(QStringLiteral("Reading live Helper diagnostics\u2026"), 12, QFont::Normal, true, diagnosticsReading_), 1);
        diagnosticsNotice_ = new QuelboStatusLine(nullptr, 12);
        diagnosticsRows_ = new QWidget;
        auto *grid = new QGridLayout(diagnosticsRows_);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(QuelboSpacing::wide);
        grid->setVerticalSpacing(QuelboSpacing::small);
        const QStringList labels{QStringLiteral("Helper socket"), QStringLiteral("Service"), QStringLiteral("Process"),
                                 QStringLiteral("Active commands"), QStringLiteral("Queued stops"), QStringLiteral("Terminal sessions"),
                                 QStringLiteral("Git channel"), QStringLiteral("Output safety limit")};
        for (int i = 0; i < labels.size(); ++i) {
            grid->addWidget(QuelboPaneStyle::label(labels[i], 12, QFont::Normal, false, diagnosticsRows_), i, 0);
            auto *value = QuelboPaneStyle::label(QString(), 12, QFont::Normal, true, diagnosticsRows_);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (i == 2)
                value->setFont(QuelboStyle::font(QuelboTextSize::callout, QFont::Normal, true));
            grid->addWidget(value, i, 1);
            diagnosticsValues_.append(value);
        }
        auto *status = new QWidget;
        auto *statusColumn = new QVBoxLayout(status);
        statusColumn->setContentsMargins(0, 0, 0, 0);
        statusColumn->addWidget(diagnosticsReading_);
        statusColumn->addWidget(diagnosticsNotice_);
        statusColumn->addWidget(diagnosticsRows_);
        technical->addRow(status);
        technical->addRow(QuelboPaneStyle::label(
            QStringLiteral("Diagnostics contain counts and protocol information only. Commands, project paths, environment variables, and credentials are never included."),
            11, QFont::Normal, true));

        restartBlock_ = new QWidget;
        auto *restartColumn = new QVBoxLayout(restartBlock_);
        restartColumn->setContentsMargins(0, 0, 0, 0);
        auto *restartRow = new QHBoxLayout;
        restartRow->setSpacing(QuelboSpacing::wide);
        QLabel *headline = nullptr;
        QLabel *caption = nullptr;
        restartRow->addWidget(headlineBlock(headline, caption, QStringLiteral("Restart Helper"),
                                            QStringLiteral("Stops active Helper commands, restarts the Helper's private service, and reconnects Quelbo."),
                                            restartBlock_), 1);
        restartBusy_ = quelboSmallBusyIndicator(restartBlock_);
        restart_ = new QPushButton(QStringLiteral("Restart Helper\u2026"), restartBlock_);
        connect(restart_, &QPushButton::clicked, this, &QuelboHelperPane::pressRestart);
        restartRow->addWidget(restartBusy_);
        restartRow->addWidget(restart_);
        restartColumn->addLayout(restartRow);
        restartResult_ = new QuelboStatusLine(restartBlock_);
        restartColumn->addWidget(restartResult_);
        technical->addRow(restartBlock_);
    }

    // Remove Helper
    auto *remove = form_->addSection(QStringLiteral("Remove Helper"));
    removeSection_ = remove;
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(QuelboSpacing::wide);
        row->addWidget(QuelboPaneStyle::symbol(QStringLiteral("trash"), QuelboStyle::colour(QuelboColourRole::error), 16), 0, Qt::AlignTop);
        QLabel *headline = nullptr;
        QLabel *caption = nullptr;
        row->addWidget(headlineBlock(headline, caption, QStringLiteral("Uninstall Quelbo Helper"),
                                     QStringLiteral("Stops the private service and removes Helper, its MCP executable, user service, and local logs. Quelbo's built-in Python keeps working."),
                                     nullptr), 1);
        uninstallBusy_ = quelboSmallBusyIndicator(nullptr);
        uninstall_ = new QPushButton(QStringLiteral("Uninstall\u2026"));
        connect(uninstall_, &QPushButton::clicked, this, &QuelboHelperPane::pressUninstall);
        row->addWidget(uninstallBusy_, 0, Qt::AlignTop);
        row->addWidget(uninstall_, 0, Qt::AlignTop);
        quelboAddLayoutRow(remove, row);
        auto *results = new QWidget;
        auto *column = new QVBoxLayout(results);
        column->setContentsMargins(0, 0, 0, 0);
        uninstallNote_ = new QuelboStatusLine(results);
        uninstallMessage_ = new QuelboStatusLine(results);
        uninstallError_ = new QuelboStatusLine(results);
        column->addWidget(uninstallNote_);
        column->addWidget(uninstallMessage_);
        column->addWidget(uninstallError_);
        remove->addRow(results);
    }

    // Security
    auto *security = form_->addSection(QStringLiteral("Security"));
    auto *securityLine = new QuelboStatusLine(nullptr, 11);
    securityLine->showText(QStringLiteral("Helper is optional. Quelbo talks to it only over a private socket owned by your user, and only when the "
                                      "program answering is the configured Helper executable; downloads are checked against their SHA-256 digest. "
                                      "It runs as your user and does not require an administrator password."),
                       QStringLiteral("lock.shield"), Style::secondary);
    security->addRow(securityLine);

    connect(model_, &QuelboHelperPreferenceModel::changed, this, &QuelboHelperPane::render);
    connect(download_, &QuelboHelperInstallerDownload::changed, this, &QuelboHelperPane::render);
    // Back from the installer: look again without a click.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && download_->state().hasOpenedInstaller)
            model_->refresh();
    });
    render();
    QTimer::singleShot(0, model_, &QuelboHelperPreferenceModel::refresh);
}

QuelboHelperPane::~QuelboHelperPane() = default;

void QuelboHelperPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again (another pane was chosen meanwhile, or the window came
    // back): what it shows is read anew. The first showing has its refresh.
    if (std::exchange(shownBefore_, true))
        model_->refresh();
}

void QuelboHelperPane::pressDownload()
{
    // Decided at the click: an update goes through the update panel.
    if (model_->updateAvailable()) {
        if (presentUpdatePanel_)
            presentUpdatePanel_();
        return;
    }
    model_->installHelper();
}

void QuelboHelperPane::pressRestart()
{
    if (confirm_(this, QStringLiteral("Restart Quelbo Helper?"),
                 QStringLiteral("Running Helper commands and Project Terminal sessions will stop. Projects, virtual environments, "
                                "installed packages, and settings are preserved."),
                 QStringLiteral("Restart Helper")))
        model_->restartHelper();
}

void QuelboHelperPane::pressUninstall()
{
    if (confirm_(this, QStringLiteral("Uninstall Quelbo Helper?"),
                 QStringLiteral("This removes the entire Helper: project environments, package installation, Terminal, Docker access, "
                                "the optional MCP executable, user service, and local Helper logs. Built-in Python remains available."),
                 QStringLiteral("Uninstall Helper")))
        model_->uninstallHelper();
}

void QuelboHelperPane::render()
{
    const QuelboHelperPaneContent c = QuelboHelperPaneContent::make(*model_, download_->state());
    QuelboPaneStyle::setSymbol(connectionGlyph_, c.connected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"),
                               c.connected ? QuelboStyle::colour(QuelboColourRole::success) : QuelboStyle::colour(QuelboColourRole::warning), 22);
    connectionTitle_->setText(c.connectionTitle);
    connectionDetail_->setText(c.connectionDetail);
    refresh_->setText(c.refreshTitle);
    refresh_->setEnabled(c.refreshEnabled);

    installSection_->setVisible(c.showsInstallation);
    installHeadline_->setText(c.installHeadline);
    installCaption_->setText(c.installCaption);
    downloadButton_->setText(c.downloadTitle);
    downloadButton_->setEnabled(c.downloadEnabled);
    downloadProgress_->setVisible(c.downloadProgress.has_value());
    if (c.downloadProgress)
        downloadProgress_->setValue(int(*c.downloadProgress * 1000));
    showLine(installerLine_, c.installerLine);
    installerLine_->parentWidget()->setVisible(c.downloadProgress || c.installerLine);

    diagnosticsReading_->setVisible(c.readingDiagnostics);
    showLine(diagnosticsNotice_, c.diagnosticsNotice);
    diagnosticsRows_->setVisible(!c.diagnosticsRows.isEmpty());
    for (int i = 0; i < c.diagnosticsRows.size() && i < diagnosticsValues_.size(); ++i)
        diagnosticsValues_[i]->setText(c.diagnosticsRows[i].second);
    restartBlock_->setVisible(c.showsRestart);
    restartBusy_->setVisible(c.restartBusy);
    restart_->setVisible(!c.restartBusy);
    restart_->setEnabled(c.restartEnabled);
    showLine(restartResult_, c.restartResult);

    removeSection_->setVisible(c.showsRemove);
    uninstallBusy_->setVisible(c.uninstallBusy);
    uninstall_->setVisible(c.showsUninstallButton);
    uninstall_->setEnabled(c.uninstallEnabled);
    uninstall_->setToolTip(c.uninstallHelp);
    showLine(uninstallNote_, c.uninstallNote);
    showLine(uninstallMessage_, c.uninstallMessage);
    showLine(uninstallError_, c.uninstallError);
    uninstallError_->parentWidget()->setVisible(c.uninstallNote || c.uninstallMessage || c.uninstallError);
}

/*
 * Shows whether the MCP executable is installed and enabled, and lets the user switch it, copy a
 * registration command for a coding agent or download the Helper. The constructor builds the
 * widgets once; after that render() brings them up to date from the model each time it reports a
 * change. Buttons and menu actions don't alter the widgets' state themselves but call the model,
 * whose next change leads back to render(). Copying is the exception: it reports its result
 * directly in its own line.
 */
#include "QuelboMCPPane.h"

#include "apps/quelbo/preferences/model/QuelboHelperPreferenceModel.h"
#include "QuelboMCPPaneState.h"
#include "QuelboPaneConfirmation.h"
#include "QuelboStatusLine.h"
#include "QuelboSettingsForm.h"

#include "apps/quelbo/foundation/widgets/QuelboCompactLocationView.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using Tone = QuelboStatusLine::Tone;

namespace {

// Drawn at the widget's pixel ratio to stay sharp on dense screens. The colour is taken from the
// palette at the time of the call and becomes part of the pixmap.
QIcon symbolIcon(const QString &symbol, const QWidget *widget)
{
    return QIcon(QuelboIcons::pixmap(symbol, QApplication::palette().color(QPalette::ButtonText), 14, widget->devicePixelRatioF()));
}

// Every kind other than enabled and disabled gets the warning colour, including one added later,
// which the default branch takes without a compiler warning.
QColor stateColor(QuelboMCPPaneState::Kind kind)
{
    switch (kind) {
    case QuelboMCPPaneState::Kind::enabled:
        return QuelboStyle::colour(QuelboColourRole::success);
    case QuelboMCPPaneState::Kind::disabled:
        return QuelboPaneStyle::toneColor(Tone::secondary);
    default:
        return QuelboStyle::colour(QuelboColourRole::warning);
    }
}

} // namespace

// The model is created without a parent and belongs to nobody until a pane takes it, so the result
// should go straight into one constructor call.
QuelboMCPPane::Services QuelboMCPPane::defaultServices(QuelboHelperClient &client, QuelboHelperUpdates &updates)
{
    Services services;
    services.model = new QuelboHelperPreferenceModel(QuelboHelperPreferenceModel::defaultServices(client, updates));
    services.confirm = &quelboConfirmDestructiveAction;
    return services;
}

// The model must not be null, as it is used at once. An empty confirm function is replaced by the
// standard dialog, so pressDisable() can call confirm_ without checking it.
QuelboMCPPane::QuelboMCPPane(Services services, QWidget *parent)
    : QWidget(parent)
    , model_(services.model)
    , confirm_(services.confirm ? std::move(services.confirm) : QuelboHelperPane::Confirm(&quelboConfirmDestructiveAction))
{
    // From here the model is deleted with the pane, so one model can't serve two panes.
    model_->setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *form = new QuelboSettingsForm(this);
    outer->addWidget(form);

    auto *protocol = form->addSection(QStringLiteral("Model Context Protocol"));
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(QuelboSpacing::wide);
        stateIcon_ = new QLabel;
        stateIcon_->setFixedSize(QuelboControlSize::tile, QuelboControlSize::tile);
        stateIcon_->setAlignment(Qt::AlignCenter);
        row->addWidget(stateIcon_);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(QuelboSpacing::tight);
        stateTitle_ = QuelboPaneStyle::label(QString(), 13, QFont::DemiBold);
        stateDetail_ = QuelboPaneStyle::label(QString(), 11, QFont::Normal, true);
        texts->addWidget(stateTitle_);
        texts->addWidget(stateDetail_);
        // The stretch gives the texts all spare width and keeps the menu button at the right edge.
        row->addLayout(texts, 1);
        // A push button keeps room for its menu's arrow beside the text.
        menuButton_ = new QPushButton(QStringLiteral("MCP Actions"));
        // setMenu() below does not take ownership, so the button is made the menu's parent here to
        // have it deleted along with the button.
        menu_ = new QMenu(menuButton_);
        refreshAction_ = menu_->addAction(symbolIcon(QStringLiteral("arrow.clockwise"), this), QStringLiteral("Refresh Status"));
        disableAction_ = menu_->addAction(symbolIcon(QStringLiteral("pause.circle"), this), QStringLiteral("Disable MCP\u2026"));
        enableAction_ = menu_->addAction(symbolIcon(QStringLiteral("play.circle"), this), QStringLiteral("Enable MCP"));
        connect(refreshAction_, &QAction::triggered, this, [this] { model_->refresh(); });
        // Disabling goes through a confirmation first, while enabling takes effect at once.
        connect(disableAction_, &QAction::triggered, this, &QuelboMCPPane::pressDisable);
        connect(enableAction_, &QAction::triggered, this, [this] { model_->setMCPEnabled(true); });
        menuButton_->setMenu(menu_);
        row->addWidget(menuButton_);
        quelboAddLayoutRow(protocol, row);

        auto *transport = new QHBoxLayout;
        transport->addWidget(QuelboPaneStyle::label(QStringLiteral("Transport"), 12));
        transport->addStretch(1);
        QLabel *transportValue = QuelboPaneStyle::label(QStringLiteral("stdio \u00b7 launched on demand"), 12, QFont::Normal, true);
        transportValue->setWordWrap(false);
        transport->addWidget(transportValue);
        quelboAddLayoutRow(protocol, transport);

        // The caption stays while the location view beside it is replaced whenever the path
        // changes. rebuildExecutableRow() casts this widget's layout to QHBoxLayout, so the layout
        // type here and the cast there must change together.
        executableHolder_ = new QWidget;
        auto *executable = new QHBoxLayout(executableHolder_);
        executable->setContentsMargins(0, 0, 0, 0);
        executable->setSpacing(QuelboSpacing::wide);
        executable->addWidget(QuelboPaneStyle::label(QStringLiteral("Executable"), 12));
        protocol->addRow(executableHolder_);

        // The three lines share one widget so that the whole row can disappear when none has
        // anything to say. render() reaches that widget as the parent of mcpMessage_, so the lines
        // must remain its direct children.
        auto *notes = new QWidget;
        auto *noteColumn = new QVBoxLayout(notes);
        noteColumn->setContentsMargins(0, 0, 0, 0);
        updateNote_ = new QuelboStatusLine(notes);
        mcpMessage_ = new QuelboStatusLine(notes);
        mcpError_ = new QuelboStatusLine(notes);
        noteColumn->addWidget(updateNote_);
        noteColumn->addWidget(mcpMessage_);
        noteColumn->addWidget(mcpError_);
        protocol->addRow(notes);
    }

    auto *agents = form->addSection(QStringLiteral("Connect a coding agent"));
    {
        agents->addRow(QuelboPaneStyle::label(
            QStringLiteral("Claude and Codex start the MCP process only while they need it. Quelbo does not open an HTTP port, "
                           "and its private socket answers only programs running as your user."),
            11, QFont::Normal, true));
        auto *row = new QHBoxLayout;
        copyCodex_ = new QPushButton(QStringLiteral("Copy Codex command"));
        copyClaude_ = new QPushButton(QStringLiteral("Copy Claude command"));
        connect(copyCodex_, &QPushButton::clicked, this, [this] { copyCommand(QuelboCodingAgent::codex); });
        connect(copyClaude_, &QPushButton::clicked, this, [this] { copyCommand(QuelboCodingAgent::claude); });
        row->addWidget(copyCodex_);
        row->addWidget(copyClaude_);
        row->addStretch(1);
        // Hidden until the first copy; render() leaves it alone, so its text stays until the next
        // copy replaces it.
        copied_ = new QuelboStatusLine;
        copied_->setVisible(false);
        row->addWidget(copied_);
        quelboAddLayoutRow(agents, row);
    }

    auto *capabilities = form->addSection(QStringLiteral("Available capabilities"));
    const QList<std::pair<QString, QString>> items{
        {QStringLiteral("Select, create, inspect, read and edit Quelbo projects"), QStringLiteral("folder")},
        {QStringLiteral("Prepare .venv, install packages and project dependencies"), QStringLiteral("shippingbox")},
        {QStringLiteral("Run Python, tests and predefined project checks"), QStringLiteral("play.circle")},
        {QStringLiteral("Open application or project Settings and all 15 workspace panels"), QStringLiteral("rectangle.3.group")},
        {QStringLiteral("Inspect Git/source state and Docker services through Helper operations"), QStringLiteral("arrow.triangle.branch")},
    };
    // These lines are fixed text that render() never touches, so no pointer to them is kept.
    for (const auto &[text, symbol] : items) {
        auto *line = new QuelboStatusLine(nullptr, 12);
        line->showText(text, symbol, Tone::plain);
        capabilities->addRow(line);
    }

    auto *installation = form->addSection(QStringLiteral("Installation"));
    // Kept so that render() can hide the whole section, heading included, once MCP is installed.
    installSection_ = installation;
    {
        installation->addRow(QuelboPaneStyle::label(
            QStringLiteral("Install or update Quelbo Helper first. The MCP executable is installed beside Helper for coding-agent access."),
            11, QFont::Normal, true));
        auto *row = new QHBoxLayout;
        auto *download = new QPushButton(QStringLiteral("Download MCP-capable Helper"));
        connect(download, &QPushButton::clicked, this, [this] { model_->installHelper(); });
        row->addWidget(download);
        row->addStretch(1);
        quelboAddLayoutRow(installation, row);
    }

    // Connected before the refresh is queued, so no change it brings is missed. The direct call to
    // render() fills the widgets from the model's present state, since they were built with empty
    // texts.
    connect(model_, &QuelboHelperPreferenceModel::changed, this, &QuelboMCPPane::render);
    render();
    // Runs once control is back in the event loop, after construction is complete. With the model
    // as context object, the call is dropped if the pane, and so its model, is deleted first.
    QTimer::singleShot(0, model_, &QuelboHelperPreferenceModel::refresh);
}

QuelboMCPPane::~QuelboMCPPane() = default;

void QuelboMCPPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again (another pane was chosen meanwhile, or the window came
    // back): what it shows is read anew. The first showing has its refresh.
    if (std::exchange(shownBefore_, true))
        model_->refresh();
}

void QuelboMCPPane::copyCommand(QuelboCodingAgent agent)
{
    // The path as the model knows it at the click.
    const auto command = quelboMCPRegistrationCommand(agent, model_->mcpExecutablePath());
    // Leaves before the clipboard is touched, so on failure the user keeps what was copied
    // earlier.
    if (!command) {
        copied_->showText(command.error(), QStringLiteral("exclamationmark.triangle.fill"), Tone::failure);
        return;
    }
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(*command);
    copied_->showText(quelboMCPCommandCopiedText(agent), QStringLiteral("doc.on.clipboard"), Tone::secondary);
}

// The model is asked only after the user agrees; a refusal changes nothing. The new state reaches
// the widgets through the model's change signal, not from here.
void QuelboMCPPane::pressDisable()
{
    if (confirm_(this, QStringLiteral("Disable Quelbo MCP?"),
                 QStringLiteral("Claude and Codex will not be able to start new Quelbo MCP sessions. Helper, project environments, "
                                "package installation, Terminal, and Docker remain available."),
                 QStringLiteral("Disable MCP")))
        model_->setMCPEnabled(false);
}

// Called by every render(), but builds a new view only when the path differs, so unrelated changes
// leave the present one in place.
void QuelboMCPPane::rebuildExecutableRow()
{
    const QString path = model_->mcpExecutablePath();
    // The check for an existing view matters on the first call: an empty path equals the initial
    // shownPath_, and without the check the row would never get a view.
    if (executable_ && path == shownPath_)
        return;
    // Deleting the widget also takes it out of the layout, so the new one lands in the same place
    // after the caption. On the first call the pointer is null and this does nothing.
    delete executable_;
    shownPath_ = path;
    executable_ = new QuelboCompactLocationView(path, std::nullopt, QApplication::palette().color(QPalette::WindowText), true, executableHolder_);
    static_cast<QHBoxLayout *>(executableHolder_->layout())->addWidget(executable_, 1);
}

// Sets each changing widget from the model alone, whatever it showed before, so it can run any
// number of times and in any state.
void QuelboMCPPane::render()
{
    const auto &s = model_->state();
    const QuelboMCPPaneState state = QuelboMCPPaneState::of(*model_);
    QuelboPaneStyle::setSymbol(stateIcon_, state.symbol, stateColor(state.kind), 22);
    stateTitle_->setText(state.title);
    stateDetail_->setText(state.detail);

    // False for a Helper too old to switch MCP. The actions then stay in the menu but are greyed
    // out, and the tooltip and the update note give the reason.
    const bool controls = model_->supportsHelperControls();
    menuButton_->setToolTip(controls ? QStringLiteral("Enable or disable only the MCP executable. Helper remains installed and connected.")
                                     : QStringLiteral("Helper 0.3.3 or later is required for this control."));
    refreshAction_->setEnabled(!s.isRefreshing && !s.isChangingMCPState);
    // At most one of the two actions is visible: Disable when installed and enabled, Enable when
    // installed and not enabled. Without an installation both are gone and only Refresh Status
    // remains.
    disableAction_->setVisible(model_->isMCPInstalled() && model_->isMCPEnabled());
    enableAction_->setVisible(model_->isMCPInstalled() && !model_->isMCPEnabled());
    // Also greyed out while a switch is under way, so the menu can't start a second one before the
    // first has ended.
    disableAction_->setEnabled(controls && !s.isChangingMCPState);
    enableAction_->setEnabled(controls && !s.isChangingMCPState);

    rebuildExecutableRow();
    if (model_->isMCPInstalled() && !controls)
        updateNote_->showText(QStringLiteral("Update to Helper 0.3.3 or later to disable MCP independently."), QStringLiteral("info.circle"), Tone::secondary);
    else
        updateNote_->setVisible(false);
    // Message and error are handled separately, so both lines can show at once if the model holds
    // both. No line is made visible explicitly here; that rests on showText().
    if (s.mcpMessage)
        mcpMessage_->showText(*s.mcpMessage, QStringLiteral("checkmark.circle.fill"), Tone::success);
    else
        mcpMessage_->setVisible(false);
    if (s.mcpError)
        mcpError_->showText(*s.mcpError, QStringLiteral("exclamationmark.triangle.fill"), Tone::failure);
    else
        mcpError_->setVisible(false);
    // Asks isHidden(), not isVisible(), because a child counts as invisible as long as its parent
    // is. During construction, or once this row had been hidden, isVisible() would be false even
    // for a note that was just set, and the row would not come back for it.
    mcpMessage_->parentWidget()->setVisible(!updateNote_->isHidden() || s.mcpMessage || s.mcpError);

    // A registration command is of use only if the agent can start the executable, so both buttons
    // need it installed and enabled.
    const bool copyable = model_->isMCPInstalled() && model_->isMCPEnabled();
    copyCodex_->setEnabled(copyable);
    copyClaude_->setEnabled(copyable);
    installSection_->setVisible(!model_->isMCPInstalled());
}

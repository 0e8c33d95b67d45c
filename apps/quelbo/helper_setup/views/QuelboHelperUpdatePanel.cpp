/*
 * Shows the state of a Helper update and offers the actions on it, in a single dialog that is
 * hidden and shown again. What is on screen is derived in one pass from the coordinator's and the
 * download's state, and a change signal from either runs that pass again. The buttons call these
 * two objects and leave the widgets alone. When the update is closed, the coordinator is told
 * first and the dismiss callback then hides the window. Both objects are held by reference and
 * must outlive the panel.
 */
#include "QuelboHelperUpdatePanel.h"

#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdateCoordinator.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdatePanelContent.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "libs/utilities/QuelboFuture.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace {

using Content = QuelboHelperUpdatePanelContent;

// Meant for the panel's child widgets: setting a palette sends that widget a palette change, and
// the panel answers its own palette changes with refresh(), which calls this again.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

// Creates every fixed widget once and leaves texts, colours and visibility to refresh(), which
// comes last because it touches nearly all of them. An empty `dismiss` is allowed and is tested
// before each call.
QuelboHelperUpdatePanel::QuelboHelperUpdatePanel(QuelboHelperUpdateCoordinator &updates, QuelboHelperInstallerDownload &download,
                                                 std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent)
    , updates_(updates)
    , download_(download)
    , dismiss_(std::move(dismiss))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page);
    column->setSpacing(QuelboSpacing::broad);

    auto *header = new QHBoxLayout;
    header->setSpacing(QuelboSpacing::wider);
    symbol_ = new QLabel(this);
    symbol_->setFixedWidth(QuelboControlSize::sectionHeader);
    symbol_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    header->addWidget(symbol_, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(QuelboSpacing::narrow);
    title_ = new QLabel(this);
    title_->setFont(QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold));
    subtitle_ = new QLabel(this);
    subtitle_->setWordWrap(true);
    subtitle_->setFont(QuelboStyle::font(QuelboTextSize::title));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    header->addLayout(texts, 1);
    column->addLayout(header);

    grid_ = new QWidget(this);
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(QuelboSpacing::broad);
    gridLayout_->setVerticalSpacing(QuelboSpacing::small);
    // No widget stands in column 2. Its stretch takes the spare width, which keeps the labels and
    // values of columns 0 and 1 together at the left.
    gridLayout_->setColumnStretch(2, 1);
    column->addWidget(grid_);

    statusRow_ = new QWidget(this);
    auto *status = new QVBoxLayout(statusRow_);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(QuelboSpacing::small);
    progress_ = new QProgressBar(statusRow_);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(QuelboControlSize::bar);
    status->addWidget(progress_);
    auto *line = new QHBoxLayout;
    line->setSpacing(QuelboSpacing::regular);
    statusIcon_ = new QLabel(statusRow_);
    statusText_ = new QLabel(statusRow_);
    statusText_->setWordWrap(true);
    statusText_->setFont(QuelboStyle::font(QuelboTextSize::body));
    statusText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(statusIcon_, 0, Qt::AlignTop);
    line->addWidget(statusText_, 1);
    status->addLayout(line);
    column->addWidget(statusRow_);

    caption_ = new QLabel(Content::caption(), this);
    caption_->setWordWrap(true);
    caption_->setFont(QuelboStyle::font(QuelboTextSize::body));
    column->addWidget(caption_);

    auto *buttons = new QHBoxLayout;
    secondary_ = new QPushButton(this);
    // In a dialog a focused button with auto-default would become the default one. Turning it off
    // here and on the check button keeps Return with the primary button.
    secondary_->setAutoDefault(false);
    primary_ = new QPushButton(this);
    primary_->setDefault(true);
    checkAgain_ = new QPushButton(Content::checkAgainTitle(), this);
    checkAgain_->setAutoDefault(false);
    buttons->addWidget(secondary_);
    buttons->addStretch(1);
    buttons->addWidget(checkAgain_);
    buttons->addWidget(primary_);
    column->addLayout(buttons);
    column->addStretch(1);

    // One button with two jobs. While the download is busy it only cancels, and the panel stays
    // open; otherwise it sets a required update aside or closes an optional one, and then
    // dismisses the panel.
    connect(secondary_, &QPushButton::clicked, this, [this] {
        if (download_.isBusy()) {
            download_.cancel();
            return;
        }
        if (updates_.isUpdateRequired())
            updates_.setRequiredUpdateAside();
        else
            updates_.closeUpdatePanel(false);
        if (dismiss_)
            dismiss_();
    });
    // Having an installer path decides the action: with one the installer is opened, without one
    // the download starts.
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (download_.state().installerPath)
            download_.openInstaller();
        else
            updates_.startUpdateDownload();
    });
    connect(checkAgain_, &QPushButton::clicked, this, [this] { checkAgain(); });
    connect(&updates_, &QuelboHelperUpdateCoordinator::changed, this, &QuelboHelperUpdatePanel::refresh);
    connect(&download_, &QuelboHelperInstallerDownload::changed, this, &QuelboHelperUpdatePanel::refresh);
    // The panel lives on while its window is hidden, and so does this connection; the visibility
    // test keeps a hidden panel from starting checks whenever the application comes to the front.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            applicationBecameActive();
    });
    setFixedWidth(QuelboExtent::dialog);
    refresh();
}

// Can be called as often as needed, since everything is set again from the current state. A
// property set in one branch must be reset in the others, or it would survive from an earlier
// state.
void QuelboHelperUpdatePanel::refresh()
{
    const Content content = Content::make({updates_.state().latestRelease, updates_.installedVersion(), updates_.isUpdateRequired(),
                                           download_.state()});
    const QuelboChromeColors ink = QuelboChromeColors::current(this);
    const QColor blue = QuelboStyle::colour(QuelboColourRole::info);
    symbol_->setPixmap(QuelboIcons::pixmap(QStringLiteral("shippingbox.and.arrow.backward"), blue, 30, this->devicePixelRatioF()));
    title_->setText(content.title);
    setTextColour(title_, ink.colour(QuelboColourRole::text));
    subtitle_->setText(content.subtitle);
    setTextColour(subtitle_, ink.colour(QuelboColourRole::muted));
    setTextColour(caption_, ink.colour(QuelboColourRole::muted));

    // The rows are written where they stand: a progress tick changes one
    // value and remakes nothing.
    while (gridRows_.size() > content.rows.size()) {
        // The pair leaves the list before its labels are deleted, so no dangling pointer stays
        // behind, and a deleted label drops out of the grid layout by itself. Rows go only from
        // the end: from 4 to 2, rows 3 and 2 go while 0 and 1 stay.
        const auto [label, value] = gridRows_.takeLast();
        delete label;
        delete value;
    }
    // The new row's number is the list's size before the append, so list index and grid row stay
    // equal. With 2 rows present and 4 wanted, the new pairs land in rows 2 and 3.
    while (gridRows_.size() < content.rows.size()) {
        const int row = int(gridRows_.size());
        gridRows_.append(std::pair(new QLabel(grid_), new QLabel(grid_)));
        gridLayout_->addWidget(gridRows_.last().first, row, 0);
        gridLayout_->addWidget(gridRows_.last().second, row, 1);
    }
    for (int row = 0; row < content.rows.size(); ++row) {
        const auto [label, value] = gridRows_.at(row);
        label->setText(content.rows[row].label);
        label->setFont(QuelboStyle::font(QuelboTextSize::title));
        setTextColour(label, ink.colour(QuelboColourRole::muted));
        value->setText(content.rows[row].value);
        value->setFont(QuelboStyle::font(QuelboTextSize::title, content.rows[row].emphasised ? QFont::DemiBold : QFont::Normal));
        setTextColour(value, ink.colour(QuelboColourRole::text));
    }
    grid_->setVisible(!content.rows.isEmpty());

    statusRow_->setVisible(content.status != Content::Status::none);
    progress_->setVisible(content.status == Content::Status::downloading || content.status == Content::Status::installing
                          || content.status == Content::Status::verifying);
    // The bar counts in thousandths, and the cast drops the rest: a progress of 0.4257 gives 425.
    // The range is set each time because the other branch leaves it at 0 to 0, Qt's busy display.
    if (content.status == Content::Status::downloading)
        progress_->setRange(0, 1000), progress_->setValue(int(download_.state().progress * 1000));
    else
        progress_->setRange(0, 0); // turning: no fraction to show
    statusText_->setText(content.statusText);
    QColor statusColour = ink.colour(QuelboColourRole::muted);
    // Stays empty for every status but failure and notice, and the empty name is what hides the
    // icon below.
    QString statusSymbol;
    if (content.status == Content::Status::failure) {
        statusColour = QuelboStyle::colour(QuelboColourRole::error);
        statusSymbol = QStringLiteral("exclamationmark.triangle");
    } else if (content.status == Content::Status::notice) {
        statusColour = QuelboStyle::colour(QuelboColourRole::success);
        statusSymbol = QStringLiteral("checkmark.seal");
    }
    setTextColour(statusText_, statusColour);
    statusIcon_->setVisible(!statusSymbol.isEmpty());
    if (!statusSymbol.isEmpty())
        statusIcon_->setPixmap(QuelboIcons::pixmap(statusSymbol, statusColour, 13, this->devicePixelRatioF()));

    secondary_->setVisible(content.secondary != Content::Secondary::none);
    secondary_->setText(Content::secondaryTitle(content.secondary));
    // The tip is cleared for the other roles, because the same button would otherwise keep the
    // set-aside reason.
    secondary_->setToolTip(content.secondary == Content::Secondary::setAside ? QuelboHelperUpdateCoordinator::setAsideReason()
                                                                             : QString());
    primary_->setText(content.primaryTitle);
    primary_->setEnabled(content.primaryEnabled);
    checkAgain_->setVisible(content.checkAgain);
}

void QuelboHelperUpdatePanel::checkAgain()
{
    // The answer comes later, when the panel may already be gone, so the callback tests this
    // guarded pointer before touching any member.
    QPointer<QuelboHelperUpdatePanel> self(this);
    QuelboFuture::whenFinished(updates_.refreshStatus(), this, [self](const QFuture<void> &) {
        // An update that is still available leaves the panel open. Otherwise there is nothing left
        // to offer, and the panel closes itself without a click.
        if (!self || self->updates_.isUpdateAvailable())
            return;
        self->updates_.closeUpdatePanel(true);
        if (self->dismiss_)
            self->dismiss_();
    });
}

// Coming back to the application counts as a reason to check only once the installer has been
// opened; before that, switching between applications starts nothing.
void QuelboHelperUpdatePanel::applicationBecameActive()
{
    if (!download_.state().hasOpenedInstaller)
        return;
    checkAgain();
}

// The labels carry explicitly set colours and the icons are drawn in fixed ones, so neither would
// follow a new palette or theme without a refresh.
void QuelboHelperUpdatePanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        refresh();
}

// The customised window flags ask for a title but no close button. The fixed-size constraint makes
// the window follow the panel's size as rows, the progress bar or the status line come and go.
QuelboHelperUpdatePanelWindow::QuelboHelperUpdatePanelWindow(QuelboHelperUpdateCoordinator &updates,
                                                             QuelboHelperInstallerDownload &download)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , updates_(updates)
{
    setWindowTitle(QStringLiteral("Quelbo Helper Update"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    panel_ = new QuelboHelperUpdatePanel(updates, download, [this] { hide(); }, this);
    layout->addWidget(panel_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The base class is not called, so this function does not hide the window itself; the coordinator
// is told, and the host's hide callback is its means to take the window down.
void QuelboHelperUpdatePanelWindow::reject()
{
    updates_.closeUpdatePanel(false);
}

void QuelboHelperUpdatePanelWindow::hostPanelsOf(QuelboHelperUpdateCoordinator &updates, QuelboHelperInstallerDownload &download)
{
    // Both callbacks share this one pointer, so hide finds the window that show made. It turns
    // null if the window is deleted, and the next show then makes a new one.
    auto window = std::make_shared<QPointer<QuelboHelperUpdatePanelWindow>>();
    QuelboHelperUpdateCoordinator::PanelHost host;
    host.show = [window, &updates, &download](bool blocksTheApplication) {
        if (!*window)
            *window = new QuelboHelperUpdatePanelWindow(updates, download);
        QuelboHelperUpdatePanelWindow *shown = *window;
        // Qt applies a change of modality only when a window is next shown, so it is set while
        // hidden. A window already on screen keeps its modality and is just brought forward.
        if (!shown->isVisible())
            shown->setWindowModality(blocksTheApplication ? Qt::ApplicationModal : Qt::NonModal);
        shown->show();
        shown->raise();
        shown->activateWindow();
    };
    // Before the first show there is no window, and hiding does nothing.
    host.hide = [window] {
        if (*window)
            (*window)->hide();
    };
    updates.setPanelHost(std::move(host));
}

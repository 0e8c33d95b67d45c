#include "QuelboSettingsWindow.h"

#include "apps/quelbo/workspace/chrome/model/QuelboPaneSizing.h"
#include "apps/quelbo/workspace/chrome/QuelboWindowFrameFit.h"

#include "QuelboSettingsPanes.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonArray>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The settings windows of the process, which a section request reaches.
QList<QPointer<QuelboSettingsWindow>> &openWindows()
{
    static QList<QPointer<QuelboSettingsWindow>> windows;
    return windows;
}
// The line between the sidebar and the pane, a faint tone of the text colour.
class Hairline final : public QWidget {
public:
    explicit Hairline(QWidget *parent) : QWidget(parent) { setFixedWidth(QuelboLine::hairline); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor colour = palette().color(QPalette::WindowText);
        colour.setAlphaF(0.12f);
        QPainter(this).fillRect(rect(), colour);
    }
};

std::function<void(QuelboSettingsWindow &)> &windowSetUp()
{
    static std::function<void(QuelboSettingsWindow &)> setUp;
    return setUp;
}

QIcon sectionIcon(QuelboSettingsSection section, const QWidget *context)
{
    const qreal ratio = context->devicePixelRatioF();
    QIcon icon;
    icon.addPixmap(QuelboIcons::pixmap(QuelboSettingsSections::iconName(section),
                                       context->palette().color(QPalette::Text), 16, ratio),
                   QIcon::Normal);
    icon.addPixmap(QuelboIcons::pixmap(QuelboSettingsSections::iconName(section),
                                       context->palette().color(QPalette::HighlightedText), 16, ratio),
                   QIcon::Selected);
    return icon;
}
} // namespace

QuelboSettingsWindow &QuelboSettingsWindow::shared()
{
    static QuelboSettingsWindow *window = [] {
        auto *created = new QuelboSettingsWindow;
        if (const auto &setUp = windowSetUp())
            setUp(*created);
        return created;
    }();
    return *window;
}

void QuelboSettingsWindow::setWindowSetUp(std::function<void(QuelboSettingsWindow &)> setUp)
{
    windowSetUp() = std::move(setUp);
}

void QuelboSettingsWindow::showWindow(std::optional<QuelboSettingsSection> section)
{
    shared().present();
    if (section)
        requestSection(QuelboSettingsSections::rawValue(*section));
}

void QuelboSettingsWindow::requestSection(const QString &rawValue)
{
    for (const QPointer<QuelboSettingsWindow> &window : QList(openWindows()))
        if (window)
            window->handleRequest(rawValue);
}

QString QuelboSettingsWindow::frameKey() { return QStringLiteral("NSWindow Frame ") + frameAutosaveName; }

QuelboSettingsWindow::QuelboSettingsWindow(QuelboSettingsStore *defaults, QuelboSettingsPanes *panes, QWidget *parent)
    : QWidget(parent, Qt::Window), defaults_(defaults ? *defaults : QuelboSettingsStore::standard()),
      panes_(panes ? *panes : QuelboSettingsPanes::shared())
{
    setWindowTitle(tr("Settings", "Window title for the application settings panel"));
    setObjectName(QStringLiteral("QuelboSettingsWindow"));
    // Its first size; the user may make it larger, or as small as its panes allow.
    resize(contentSize);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    sidebar_ = new QuelboSidebarList(this);
    sidebar_->setPadding({QuelboSpacing::medium, QuelboSpacing::wide, QuelboSpacing::medium, QuelboSpacing::wide});
    sidebar_->setObjectName(QStringLiteral("settingsSidebar"));
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setMinimumWidth(sidebarMinimumWidth);
    sidebar_->setMaximumWidth(sidebarMaximumWidth);
    sidebar_->setFixedWidth(sidebarMinimumWidth + 10);
    sidebar_->setIconSize(QSize(16, 16));
    sidebar_->setSpacing(QuelboSpacing::hairline);
    sidebar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sidebar_->viewport()->setAutoFillBackground(false);
    for (QuelboSettingsSection section : QuelboSettingsSections::sidebar()) {
        auto *item = new QListWidgetItem(QuelboSettingsSections::title(section), sidebar_);
        item->setData(Qt::UserRole, QuelboSettingsSections::rawValue(section));
    }
    applyTheme();
    connect(&QuelboThemeManager::shared(), &QuelboThemeManager::changed, this, &QuelboSettingsWindow::applyTheme);
    row->addWidget(sidebar_);

    row->addWidget(new Hairline(this));

    auto *detail = new QWidget(this);
    detail->setObjectName(QStringLiteral("settingsDetail"));
    paneHolder_ = new QVBoxLayout(detail);
    paneHolder_->setContentsMargins(0, 0, 0, 0);
    paneHolder_->setSpacing(0);
    row->addWidget(detail, 1);

    // A click selects its row's section (the list's own current-row change
    // does the same for the keyboard).
    connect(sidebar_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (!item)
            return;
        if (const auto section = QuelboSettingsSections::fromRawValue(item->data(Qt::UserRole).toString()))
            selectSection(*section);
    });
    openWindows().append(this);

    sidebar_->setCurrentRow(0);
    rebuildPane();
    restoreFrame();
    building_ = false;
}

QuelboSettingsWindow::~QuelboSettingsWindow() { openWindows().removeAll(this); }

void QuelboSettingsWindow::applyTheme()
{
    // From the application's palette each time, so its appearance comes through.
    QPalette themed = QApplication::palette();
    const QuelboChromeColors ink = QuelboChromeColors::make(QuelboThemeManager::shared().palette(), themed);
    themed.setColor(QPalette::Window, ink.colour(QuelboColourRole::panel));
    themed.setColor(QPalette::Base, ink.colour(QuelboColourRole::canvas));
    themed.setColor(QPalette::AlternateBase, ink.colour(QuelboColourRole::panel));
    themed.setColor(QPalette::Highlight, ink.colour(QuelboColourRole::accent));
    setPalette(themed);
    sidebar_->setHoverColour(ink.colour(QuelboColourRole::hover));
    const QList<QuelboSettingsSection> sections = QuelboSettingsSections::sidebar();
    for (int row = 0; row < sidebar_->count() && row < sections.size(); ++row)
        sidebar_->item(row)->setIcon(sectionIcon(sections[row], this));
}

bool QuelboSettingsWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Each pane, and each change of what a pane shows, has its own least
    // size; the open window follows it, within its screen.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        QuelboWindowFrameFit::fitIntoScreen(this, minimumSizeHint());
    return handled;
}

void QuelboSettingsWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuelboSettingsWindow::handleRequest(const QString &rawValue)
{
    if (const auto section = QuelboSettingsSections::fromRawValue(rawValue))
        selectSection(*section);
}

void QuelboSettingsWindow::selectSection(QuelboSettingsSection section)
{
    const QuelboSettingsSection shown = QuelboSettingsSections::shownFor(section);
    const int row = int(QuelboSettingsSections::sidebar().indexOf(shown));
    if (shown == selected_ && (pane_ || !panes_.hasPane(shown))) {
        if (sidebar_->currentRow() != row)
            sidebar_->setCurrentRow(row);
        return;
    }
    selected_ = shown;
    if (sidebar_->currentRow() != row) {
        // The row follows the section without asking for it a second time.
        const QSignalBlocker quiet(sidebar_);
        sidebar_->setCurrentRow(row);
    }
    rebuildPane();
}

void QuelboSettingsWindow::rebuildPane()
{
    // The pane of the section left goes with the models it owns.
    if (pane_) {
        pane_->hide();
        pane_->deleteLater();
        pane_ = nullptr;
    }
    QWidget *pane = panes_.make(selected_, this);
    if (!pane)
        return;
    pane_ = pane;
    paneHolder_->addWidget(pane, 1);
    pane->show();

}

void QuelboSettingsWindow::present()
{
    if (!isVisible() && !restoredFrame_) {
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // Centred, and no larger than the screen, so that a scaled or small screen shows it whole.
            const QRect frame = QuelboWindowFrameFit::placeOver(size(), QRect(), screen->availableGeometry());
            resize(frame.size());
            move(frame.topLeft());
        }
    }
    show();
    // However small the window, the sidebar shows a few whole sections (and
    // scrolls to the rest); its rows are measured once it is shown.
    // (The style sheet pads the list by `wide` above and below its rows.)
    sidebar_->setMinimumHeight(
        QuelboPaneSizing::listMinimumHeight(sidebar_->sizeHintForRow(0) + 2 * sidebar_->spacing(), 2 * QuelboSpacing::wide));
    // Its least size is what it holds needs, lowered to the screen; a kept
    // place from a larger screen is brought back onto this one.
    QuelboWindowFrameFit::fitIntoScreen(this, minimumSizeHint());
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void QuelboSettingsWindow::restoreFrame()
{
    const QJsonArray frame = defaults_.value(frameKey()).toArray();
    if (frame.size() != 2)
        return;
    const QPoint saved(frame[0].toInt(), frame[1].toInt());
    // A place on a screen that is gone is dropped: the window is centred anew.
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(QRect(saved, size()))) {
            move(saved);
            restoredFrame_ = true;
            return;
        }
}

void QuelboSettingsWindow::saveFrame()
{
    if (building_ || !isVisible())
        return;
    defaults_.setValue(frameKey(), QJsonArray{pos().x(), pos().y()});
    restoredFrame_ = true;
}

void QuelboSettingsWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    saveFrame();
}

void QuelboSettingsWindow::closeEvent(QCloseEvent *event)
{
    saveFrame();
    QWidget::closeEvent(event);
}

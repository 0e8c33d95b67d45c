#include "QuelboFeedbackWindow.h"

#include "QuelboApplicationController.h"
#include "menus/QuelboApplicationCommands.h"

#include "apps/quelbo/feedback/QuelboFeedbackView.h"
#include "libs/analytics/QuelboAnalytics.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <QVBoxLayout>

QuelboUserFeedbackWindowController &QuelboUserFeedbackWindowController::shared()
{
    static QuelboUserFeedbackWindowController *controller = new QuelboUserFeedbackWindowController(ZoMivraLite::shared());
    return *controller;
}

void QuelboUserFeedbackWindowController::show(QObject *) { shared().showWindow(); }

QuelboUserFeedbackWindowController::QuelboUserFeedbackWindowController(ZoMivraLite &client, AppDelegate *delegate, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Product Feedback"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // No project: the project items are off, and Ctrl+N and Ctrl+O work here as in the launcher.
    QuelboApplicationCommands::install(this, nullptr, delegate ? delegate : AppDelegate::shared());
    view_ = new MivraFeedbackView(client, QString(), {}, false, std::nullopt, std::nullopt, {}, this);
    layout->addWidget(view_);
    // The composer asks to be dismissed once its feedback is sent.
    connect(view_, &MivraFeedbackView::dismissRequested, this, &QWidget::hide);
    setMinimumSize(minimumContentSize);
    resize(contentSize);
    restoredFrame_ = restoreFrame();
    building_ = false;
}

QuelboUserFeedbackWindowController::~QuelboUserFeedbackWindowController() = default;

QString QuelboUserFeedbackWindowController::frameKey() { return QStringLiteral("NSWindow Frame ") + frameAutosaveName; }

void QuelboUserFeedbackWindowController::showWindow()
{
    const bool wasVisible = isVisible();
    if (!wasVisible && !restoredFrame_) {
        // Centred on the screen the user works on.
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::show();
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

bool QuelboUserFeedbackWindowController::restoreFrame()
{
    const QJsonArray frame = QuelboUserDefaults::standard().value(frameKey()).toArray();
    if (frame.size() != 4)
        return false;
    const QRect saved(frame[0].toInt(), frame[1].toInt(), frame[2].toInt(), frame[3].toInt());
    resize(saved.size().expandedTo(minimumContentSize));
    // A frame saved on a screen that is gone keeps its size but is centred anew.
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(saved)) {
            move(saved.topLeft());
            return true;
        }
    return false;
}

void QuelboUserFeedbackWindowController::saveFrame()
{
    if (building_ || !isVisible())
        return;
    const QRect frame(pos(), size());
    QuelboUserDefaults::standard().setValue(frameKey(), QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()});
    restoredFrame_ = true;
}

void QuelboUserFeedbackWindowController::closeEvent(QCloseEvent *event)
{
    // The composer keeps its window while it sends; otherwise closing only hides.
    if (view_->model().isBusy()) {
        event->ignore();
        return;
    }
    saveFrame();
    QWidget::closeEvent(event);
}

void QuelboUserFeedbackWindowController::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    saveFrame();
}

void QuelboUserFeedbackWindowController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    saveFrame();
}

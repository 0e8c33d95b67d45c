/*
 * Keeps one feedback window alive, remembers its frame and puts it back on screen. The constructor
 * restores the saved frame while building_ holds back saving; afterwards moves, resizes and
 * closing store the frame through saveFrame(). restoredFrame_ links the two sides: while it is
 * false, showWindow() centres a hidden window, and once a frame was restored or saved the window
 * keeps its place.
 */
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

QuelboFeedbackWindow &QuelboFeedbackWindow::shared()
{
    // Held by a pointer that is never deleted, so no widget is destroyed during static
    // destruction, after the application object has gone.
    static QuelboFeedbackWindow *controller = new QuelboFeedbackWindow(QuelboAnalytics::shared());
    return *controller;
}

void QuelboFeedbackWindow::show(QObject *) { shared().showWindow(); }

QuelboFeedbackWindow::QuelboFeedbackWindow(QuelboAnalytics &client, QuelboApplicationController *delegate, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Product Feedback"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // No project: the project items are off, and Ctrl+N and Ctrl+O work here as in the launcher.
    QuelboApplicationCommands::install(this, nullptr, delegate ? delegate : QuelboApplicationController::shared());
    view_ = new QuelboFeedbackView(client, QString(), {}, false, std::nullopt, std::nullopt, {}, this);
    layout->addWidget(view_);
    // The composer asks to be dismissed once its feedback is sent.
    connect(view_, &QuelboFeedbackView::dismissRequested, this, &QWidget::hide);
    setMinimumSize(minimumContentSize);
    resize(contentSize);
    // Comes after the default resize, so a saved size replaces contentSize.
    restoredFrame_ = restoreFrame();
    building_ = false;
}

QuelboFeedbackWindow::~QuelboFeedbackWindow() = default;

QString QuelboFeedbackWindow::frameKey() { return QStringLiteral("NSWindow Frame ") + frameAutosaveName; }

void QuelboFeedbackWindow::showWindow()
{
    const bool wasVisible = isVisible();
    if (!wasVisible && !restoredFrame_) {
        // Centred on the screen the user works on.
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // A 780 by 620 window on an available area of 1920 by 1040 at the origin lands at
            // (570, 210).
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::show();
    // show() leaves a minimised window minimised. Only that one state bit is cleared, so a
    // maximised window stays maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

bool QuelboFeedbackWindow::restoreFrame()
{
    // A key never written gives an empty array, which fails the size test and leaves the default
    // size.
    const QJsonArray frame = QuelboSettingsStore::standard().value(frameKey()).toArray();
    if (frame.size() != 4)
        return false;
    const QRect saved(frame[0].toInt(), frame[1].toInt(), frame[2].toInt(), frame[3].toInt());
    // A saved 600 by 400 grows to 680 by 500. The screen test below still uses the frame as it was
    // saved.
    resize(saved.size().expandedTo(minimumContentSize));
    // A frame saved on a screen that is gone keeps its size but is centred anew.
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(saved)) {
            move(saved.topLeft());
            return true;
        }
    return false;
}

void QuelboFeedbackWindow::saveFrame()
{
    // Geometry events also arrive while the window is built or hidden; storing those would replace
    // the user's frame and switch off centring.
    if (building_ || !isVisible())
        return;
    const QRect frame(pos(), size());
    QuelboSettingsStore::standard().setValue(frameKey(), QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()});
    restoredFrame_ = true;
}

void QuelboFeedbackWindow::closeEvent(QCloseEvent *event)
{
    // The composer keeps its window while it sends; otherwise closing only hides.
    if (view_->model().isBusy()) {
        event->ignore();
        return;
    }
    // Saved before the base class accepts the event, because saveFrame() does nothing once the
    // window is hidden.
    saveFrame();
    QWidget::closeEvent(event);
}

void QuelboFeedbackWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    saveFrame();
}

void QuelboFeedbackWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    saveFrame();
}

#include "QuelboACEKeyRoutingWebView.h"

#include "QuelboACEPageText.h"

#include "QuelboEditorWebLogging.h"

#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "libs/utilities/QuelboLog.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QKeyEvent>
#include <QPromise>
#include <QTimer>

namespace {
QKeyCombination normalized(QKeyCombination key)
{
    const Qt::KeyboardModifiers mask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return QKeyCombination(key.keyboardModifiers() & mask, key.key());
}

bool listed(const QList<QKeySequence> &list, QKeyCombination key)
{
    for (const QKeySequence &sequence : list) {
        if (sequence.count() == 1 && normalized(sequence[0]) == key)
            return true;
    }
    return false;
}
} // namespace

QuelboACEKeyRoutingWebView::QuelboACEKeyRoutingWebView(QWidget *parent)
    : QuelboAceWebViewBase(parent)
{
    watchFocusProxy();
}

QuelboACEKeyRoutingWebView::~QuelboACEKeyRoutingWebView()
{
    // Nobody waits for a page that is going.
    endMarkerWaits(pendingMarkers_.size());
}

const QList<QKeySequence> &QuelboACEKeyRoutingWebView::routedKeyEquivalents()
{
    using I = QuelboShortcutID;
    static const QList<QKeySequence> keys{
        QuelboKeymap::sequence(I::duplicateLineOrSelection), QuelboKeymap::sequence(I::debugCurrentFile),
        QuelboKeymap::sequence(I::reformatCode),             QuelboKeymap::sequence(I::showProjectLauncher),
        QuelboKeymap::sequence(I::replace),                  QuelboKeymap::sequence(I::nextProblem),
        QuelboKeymap::sequence(I::previousProblem),
    };
    return keys;
}

const QList<QKeySequence> &QuelboACEKeyRoutingWebView::passThroughKeyEquivalents()
{
    using I = QuelboShortcutID;
    static const QList<QKeySequence> keys{QuelboKeymap::sequence(I::editorOnly), QuelboKeymap::sequence(I::editorAndPreview),
                                          QuelboKeymap::sequence(I::previewOnly)};
    return keys;
}

QuelboACEKeyRoute QuelboACEKeyRoutingWebView::route(QKeyCombination key)
{
    // Shift+digit arrives with the digit's own key code on some layouts only;
    // the table holds no shifted digits, so the plain comparison suffices.
    const QKeyCombination pressed = normalized(key);
    if (listed(routedKeyEquivalents(), pressed))
        return QuelboACEKeyRoute::offerToMenu;
    if (listed(passThroughKeyEquivalents(), pressed))
        return QuelboACEKeyRoute::holdBack;
    // Every other key of the window that the page does not answer itself:
    // left to the engine, keys it reads as editing commands of its own
    // (Ctrl+K deletes to the end of the line) would never reach the menus.
    static const QList<QKeySequence> windowKeys = [] {
        QList<QKeySequence> window;
        for (const QuelboShortcut &shortcut : QuelboKeymap::table())
            if (shortcut.kind == QuelboShortcutKind::action && shortcut.scope == QuelboShortcutScope::window)
                window.append(shortcut.sequence);
        QList<QKeySequence> keys;
        for (const auto &[sequence, command] : pageKeys())
            if (command == QLatin1String(windowKeyCommand) && window.contains(sequence))
                keys.append(sequence);
        return keys;
    }();
    if (listed(windowKeys, pressed))
        return QuelboACEKeyRoute::offerToMenu;
    return QuelboACEKeyRoute::page;
}

QList<std::pair<QKeySequence, QString>> QuelboACEKeyRoutingWebView::pageKeys()
{
    using I = QuelboShortcutID;
    // Keys the page answers itself (the menus' items for them run the same
    // page commands); every other key of the keymap is the window's.
    static const QHash<I, QString> pageCommands{
        {I::undo, QStringLiteral("undo")},
        {I::redo, QStringLiteral("redo")},
        {I::selectAll, QStringLiteral("selectall")},
        {I::find, QStringLiteral("find")},
        {I::findNext, QStringLiteral("findnext")},
        {I::findPrevious, QStringLiteral("findprevious")},
        {I::replace, QStringLiteral("replace")},
        {I::completeSymbol, QStringLiteral("startAutocomplete")},
        {I::toggleLineComment, QStringLiteral("togglecomment")},
        {I::duplicateLineOrSelection, QStringLiteral("duplicateSelection")},
        {I::addSelectionForNextOccurrence, QStringLiteral("selectNextOccurrence")},
        {I::editorExtendSelection, QStringLiteral("extendSelection")},
        {I::editorShrinkSelection, QStringLiteral("shrinkSelection")},
        // Esc (leave one caret) is answered by the page's own handler of
        // multiple carets, which is there only while they are.
    };
    // The clipboard keys are the browser's own, answered in the page.
    static const QHash<I, QString> browserKeys{
        {I::cut, QString()}, {I::copy, QString()}, {I::paste, QString()}};
    QList<std::pair<QKeySequence, QString>> keys;
    for (const QuelboShortcut &shortcut : QuelboKeymap::table()) {
        if (shortcut.kind != QuelboShortcutKind::action || shortcut.sequence.isEmpty())
            continue;
        if (shortcut.scope != QuelboShortcutScope::window && shortcut.scope != QuelboShortcutScope::editor)
            continue;
        if (browserKeys.contains(shortcut.id))
            keys.append({shortcut.sequence, QString()});
        else
            keys.append({shortcut.sequence, pageCommands.value(shortcut.id, QString::fromLatin1(windowKeyCommand))});
    }
    return keys;
}

QString QuelboACEKeyRoutingWebView::pageKeymapScript()
{
    QJsonArray keys;
    for (const auto &[sequence, command] : pageKeys())
        keys.append(QJsonArray{sequence.toString(QKeySequence::PortableText), command});
    return QStringLiteral("main.set_keymap('") + QuelboACEPageText::recordArgument(QJsonObject{{QStringLiteral("keys"), keys}})
           + QStringLiteral("')");
}

bool QuelboACEKeyRoutingWebView::event(QEvent *event)
{
    // Before the engine has made its child widget, keys come here.
    if (heldBack(event))
        return true;
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished || event->type() == QEvent::Show)
        watchFocusProxy();
    return QuelboAceWebViewBase::event(event);
}

// Keys reach the page through the engine's own child widget: watch that.
void QuelboACEKeyRoutingWebView::watchFocusProxy()
{
    QWidget *proxy = focusProxy();
    if (!proxy || proxy == watched_)
        return;
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = proxy;
    proxy->installEventFilter(this);
}

namespace {
// Key codes of the page's keyboard events for F13 to F24.
constexpr int firstMarkerKeyCode = 124;
constexpr int markerKeyCount = 12;

bool passesInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}
} // namespace

QFuture<void> QuelboACEKeyRoutingWebView::settleInput()
{
    if (!inputSinceMarker_ || !watched_) {
        // The newest marker already follows all the input there was.
        if (!pendingMarkers_.isEmpty())
            return pendingMarkers_.last().reached->future();
        return QtFuture::makeReadyFuture();
    }
    const int index = int(markerSerial_ % markerKeyCount);
    PendingMarker marker{++markerSerial_, firstMarkerKeyCode + index, std::make_shared<QPromise<void>>()};
    marker.reached->start();
    QFuture<void> reached = marker.reached->future();
    pendingMarkers_.append(marker);
    inputSinceMarker_ = false;
    const Qt::Key key = Qt::Key(Qt::Key_F13 + index);
    QKeyEvent press(QEvent::KeyPress, key, markerModifiers);
    QKeyEvent release(QEvent::KeyRelease, key, markerModifiers);
    const QPointer<QWidget> target = watched_;
    sendingMarker_ = true;
    QCoreApplication::sendEvent(target, &press);
    if (target)
        QCoreApplication::sendEvent(target, &release);
    sendingMarker_ = false;
    const QPointer<QuelboACEKeyRoutingWebView> self(this);
    QTimer::singleShot(markerWaitMs, this, [self, serial = marker.serial] {
        for (qsizetype i = 0; self && i < self->pendingMarkers_.size(); ++i) {
            if (self->pendingMarkers_[i].serial == serial) {
                ALog(quelboEditorWebLog()).warning(QStringLiteral("The editor page did not answer the input marker; "
                                                                  "its text is taken as it is."));
                self->endMarkerWaits(i + 1);
                return;
            }
        }
    });
    return reached;
}

void QuelboACEKeyRoutingWebView::inputMarkerSeen(int keyCode)
{
    // Markers reach the page in the order they were sent: one seen means
    // the ones before it were seen or lost.
    for (qsizetype i = 0; i < pendingMarkers_.size(); ++i) {
        if (pendingMarkers_[i].keyCode == keyCode) {
            endMarkerWaits(i + 1);
            return;
        }
    }
}

void QuelboACEKeyRoutingWebView::endMarkerWaits(qsizetype through)
{
    const QList<PendingMarker> ended = pendingMarkers_.first(std::min(through, pendingMarkers_.size()));
    pendingMarkers_.remove(0, ended.size());
    for (const PendingMarker &marker : ended)
        marker.reached->finish();
}

bool QuelboACEKeyRoutingWebView::heldBack(QEvent *event)
{
    if (!holdingInput_ || sendingMarker_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        heldInput_.append(std::shared_ptr<QEvent>(event->clone()));
        event->accept();
        return true;
    default:
        return false;
    }
}

void QuelboACEKeyRoutingWebView::passHeldInput()
{
    holdingInput_ = false;
    const QList<std::shared_ptr<QEvent>> held = std::exchange(heldInput_, {});
    for (const std::shared_ptr<QEvent> &event : held) {
        // The engine's child widget takes the keys; a page that never made
        // one (it failed to start) has nowhere to type them.
        watchFocusProxy();
        if (!watched_)
            return;
        QCoreApplication::sendEvent(watched_, event.get());
    }
}

bool QuelboACEKeyRoutingWebView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watched_ && event->type() != QEvent::KeyPress && heldBack(event))
        return true;
    if (watched == watched_ && !sendingMarker_ && passesInput(event->type()))
        inputSinceMarker_ = true;
    if (watched != watched_ || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return QuelboAceWebViewBase::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (route(key->keyCombination())) {
    case QuelboACEKeyRoute::offerToMenu:
        // Left unclaimed, the window's shortcut (a menu item) runs; without
        // one the key press itself follows and goes to the page.
        if (event->type() == QEvent::ShortcutOverride) {
            event->ignore();
            return true;
        }
        return heldBack(event);
    case QuelboACEKeyRoute::holdBack:
        event->ignore();
        return true;
    case QuelboACEKeyRoute::page:
        break;
    }
    if (event->type() == QEvent::KeyPress && heldBack(event))
        return true;
    return QuelboAceWebViewBase::eventFilter(watched, event);
}

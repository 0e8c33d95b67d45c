#pragma once

#include "QuelboAceWebViewBase.h"

#include <QFuture>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

template <typename T>
class QPromise;

// What happens to a key pressed in the editor page.
enum class QuelboACEKeyRoute {
    offerToMenu, // the window's menu shortcut runs when there is one, else the page gets the key
    holdBack,    // window shortcuts may take it; the page never sees it
    page,        // the page's own key
};

// The editor page's web view: seven editor shortcuts and every window key the
// page does not answer itself go to the window's menus first, three view-mode
// shortcuts never reach the page, every other key is the page's. The keys come
// from the application's keymap.
class QuelboACEKeyRoutingWebView : public QuelboAceWebViewBase {
    Q_OBJECT
public:
    explicit QuelboACEKeyRoutingWebView(QWidget *parent = nullptr);
    ~QuelboACEKeyRoutingWebView() override;

    static const QList<QKeySequence> &routedKeyEquivalents();
    static const QList<QKeySequence> &passThroughKeyEquivalents();
    // Keypad and other non-modifier flags are ignored.
    static QuelboACEKeyRoute route(QKeyCombination key);
    // The keymap's keys for the page: each window or editor key with the
    // page command that answers it there, or windowKeyCommand when a menu of
    // the window takes it (the page then does nothing with it, also while
    // that menu item is disabled: the browser's own meaning of a key such as
    // Ctrl+K, deleting to the end of the line, never runs), or none for the
    // clipboard keys the browser answers; the page drops its own binding of
    // every one of them.
    static constexpr const char *windowKeyCommand = "window";
    static QList<std::pair<QKeySequence, QString>> pageKeys();
    // The page call that installs pageKeys().
    static QString pageKeymapScript();

    // Finishes once the page has handled every key and click passed to it
    // so far. The engine carries input and page scripts on separate roads,
    // so a script run right after a keystroke can find the page without it:
    // a marker key follows the input, and the page's answer to it
    // (inputMarkerSeen) ends the wait. At once when nothing was passed on
    // since the last marker; after markerWaitMs when the page does not
    // answer (it is gone or hung: what it holds then is all there is).
    QFuture<void> settleInput();
    static constexpr int markerWaitMs = 1000;
    // The page saw the marker with this key code; the waits for it and for
    // the markers sent before it end.
    void inputMarkerSeen(int keyCode);
    // The marker keys: F13 to F24 with Ctrl, Alt, Shift and Meta held,
    // which no keyboard shortcut of the window or the page uses.
    static constexpr Qt::KeyboardModifiers markerModifiers =
        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

    // While the document the window shows is on its way to the page, the
    // keys typed are kept here (typed into the page, they would land in the
    // text the new document replaces) and passed on in their order once it
    // shows. The window's shortcuts still run meanwhile.
    void holdInput() { holdingInput_ = true; }
    void passHeldInput();
    bool holdsInput() const { return holdingInput_; }
    // Keys typed while input was held and not passed on yet.
    bool hasHeldInput() const { return !heldInput_.isEmpty(); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchFocusProxy();
    void endMarkerWaits(qsizetype through);
    QPointer<QWidget> watched_;

    // A marker on its way to the page.
    struct PendingMarker {
        quint64 serial = 0;
        int keyCode = 0;
        std::shared_ptr<QPromise<void>> reached;
    };
    QList<PendingMarker> pendingMarkers_;
    quint64 markerSerial_ = 0;
    // Input passed to the page since the last marker was sent.
    bool inputSinceMarker_ = false;
    bool sendingMarker_ = false;
    bool holdingInput_ = false;
    QList<std::shared_ptr<QEvent>> heldInput_;
    // Keeps a key event for later when input is held; true when kept.
    bool heldBack(QEvent *event);
};

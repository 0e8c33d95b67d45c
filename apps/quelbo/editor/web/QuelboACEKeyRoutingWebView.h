#pragma once

#include "QuelboAceWebViewBase.h"

#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <utility>

// What happens to a key pressed in the editor page.
enum class QuelboACEKeyRoute {
    offerToMenu, // the window's menu shortcut runs when there is one, else the page gets the key
    holdBack,    // window shortcuts may take it; the page never sees it
    page,        // the page's own key
};

// The editor page's web view: seven editor shortcuts go to the window's menus
// first, three view-mode shortcuts never reach the page, every other key is
// the page's. The keys come from the application's keymap.
class QuelboACEKeyRoutingWebView : public QuelboAceWebViewBase {
    Q_OBJECT
public:
    explicit QuelboACEKeyRoutingWebView(QWidget *parent = nullptr);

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

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchFocusProxy();
    QPointer<QWidget> watched_;
};

#pragma once

#include <QPointer>
#include <QVariant>
#include <QWebEngineView>

#include <functional>

class QuelboEditorHost;
class QMenu;

// Who runs page commands for an editor web view (the stand-alone host's connector).
class QuelboAcePageCommands {
public:
    virtual ~QuelboAcePageCommands() = default;
    virtual void sendCommand(const QString &name) = 0;
};

// The web view of the editor page. It can carry its host's connector,
// controller and window manager; undo reaches the page only when a
// controller is set, which no host does today.
class QuelboAceWebViewBase : public QWebEngineView {
    Q_OBJECT
public:
    explicit QuelboAceWebViewBase(QWidget *parent = nullptr);

    QuelboAcePageCommands *editorPageDelegate = nullptr; // not owned
    QPointer<QObject> editorController;
    QPointer<QuelboEditorHost> editorHost;
    QVariant editMenuInteraction;
    // The editor's own menu at a right-click (global position); none: the
    // browser's editing commands.
    std::function<void(const QPoint &globalPosition)> showEditorMenu;

    // Takes the browser's page commands (Back, Forward, Reload, Save Page,
    // View Source…) out of a context menu of `view`, leaving the editing
    // ones, with no separator at an end or next to another.
    static void keepEditingActions(QMenu &menu, const QWebEngineView &view);

public Q_SLOTS:
    void webUndo();
    void webShare() {}

protected:
    // The editor is a text field, not a web page: reloading it would drop the
    // editor's state, so its context menu offers only editing commands.
    void contextMenuEvent(QContextMenuEvent *event) override;
};

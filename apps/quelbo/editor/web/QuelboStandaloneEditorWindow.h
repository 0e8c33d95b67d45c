#pragma once

#include "QuelboStandaloneEditorBridge.h"

#include "libs/view_helpers/QuelboViewHost.h"
#include "apps/quelbo/workspace/model/QuelboEditorCaretStatus.h"

#include <QPointer>

#include <functional>


// A stand-alone host of the editor page: its view (a plain top-level window
// unless embedded) is filled by the editor's web view, and its window
// manager supplies the file to show and hears of the page's changes.
class QuelboStandaloneEditorWindow : public QuelboViewHost {
    Q_OBJECT
public:
    explicit QuelboStandaloneEditorWindow(QObject *parent = nullptr);
    ~QuelboStandaloneEditorWindow() override;

    bool loaded = false;
    QuelboStandaloneEditorBridge *bridge() const { return connector_; }
    std::function<void(const QuelboEditorCaretStatus &)> editorStatusDidChange;
    QuelboAceWebViewBase *editorWebView();

    // Shows an error of the page or the file to the user, over the view's window.
    void presentError(const QString &message);

public Q_SLOTS:
    void toggleComment();
    void duplicateLine();
    void moveLinesUp();
    void moveLinesDown();
    // Re-sends the editor settings and the language intelligence.
    void prefUpdated();
    void appearanceChanged();

Q_SIGNALS:
    void errorPresented(const QString &message);

protected:
    void viewDidLoad() override;

private:
    void buildView();
    void runAction(QFuture<QuelboStandaloneEditorBridge::Reply> (QuelboStandaloneEditorBridge::*action)());

    QuelboStandaloneEditorBridge *connector_;
    QPointer<QuelboAceWebViewBase> editorWebView_;
};

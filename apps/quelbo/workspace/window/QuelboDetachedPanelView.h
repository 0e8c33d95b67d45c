#pragma once

#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QuelboLayoutModel;
class QuelboWorkspaceModel;
class QuelboWorkspaceWindowSurfaces;
struct QuelboWorkspaceWindowParts;

// A panel in a window of its own: a left-side panel with its tool window
// fixed, or a results dock on the panel's surface, on the window's canvas.
// The window keeps its window's parts (and a shared session) alive while it is open (also after
// the project window closed), remembers its frame per panel, and tells the
// model when the user closes it.
class QuelboDetachedPanelView : public QWidget {
    Q_OBJECT
public:
    // The default content size and the minimum size of a panel's window.
    static QSize defaultSize(QuelboWorkspacePanelID panel);
    static QSize minimumSize(QuelboWorkspacePanelID panel);
    // The user-defaults key of the saved frame: "Quelbo.DetachedPanel." + the raw value.
    static QString frameKey(QuelboWorkspacePanelID panel);

    // Shows the panel's window for the model, creating it when needed; a
    // second call brings the same window forward.
    static QuelboDetachedPanelView *openFor(QuelboWorkspacePanelID panel, const QuelboWorkspaceWindowParts &parts);
    // Closes the panel's window without telling the model.
    static void closeFor(QuelboWorkspacePanelID panel, QuelboWorkspaceModel &model);
    // The open window of a panel, if any.
    static QuelboDetachedPanelView *find(QuelboWorkspacePanelID panel, const QuelboWorkspaceModel &model);


    QuelboWorkspacePanelID panel() const { return panel_; }
    QuelboWorkspaceModel *model() const;
    QWidget *content() const { return content_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboDetachedPanelView(QuelboWorkspacePanelID panel, const QuelboWorkspaceWindowParts &parts);
    void saveFrame();

    QuelboWorkspacePanelID panel_;
    QPointer<QuelboWorkspaceModel> model_;
    // Told when the user closes the window.
    QPointer<QuelboLayoutModel> layout_;
    std::shared_ptr<QuelboWorkspaceWindowSurfaces> surfaces_;
    QWidget *content_ = nullptr;
};

#pragma once

#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include "QuelboWorkspaceWindowSurfaces.h"

#include <functional>

class QuelboLayoutModel;

class QuelboEditorCard;
class QuelboLeftColumn;
class QuelboResultsDock;
class QuelboSplitter;

// The live sizes of the window's four resizable regions: the only source
// for layout while the window is open, handed to the model when a drag ends.
struct QuelboLiveSizes {
    double leftColumnWidth = 216;
    double leftSlotSplit = 0; // the top slot's share until dragged
    double dockHeight = kDefaultDockHeight;
    double aiColumnWidth = 206;
};

// The middle of the project window: the left column with its one or two
// panels, the editor card and, below it, the results dock, with a splitter
// between each pair. Laid out by hand from the live sizes and the rules of
// the layout arithmetic.
class QuelboWorkspaceCentreArea : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    using Models = QuelboWorkspaceWindowParts;

    QuelboWorkspaceCentreArea(const Models &models, QuelboLiveSizes &sizes, std::function<void()> commitPanelSizes,
                              QWidget *parent = nullptr);

    QuelboEditorCard *editorCard() const { return card_; }
    QuelboLeftColumn *topPanel() const { return top_; }
    QuelboLeftColumn *bottomPanel() const { return bottom_; }
    QuelboResultsDock *dock() const { return dock_; }
    QuelboSplitter *leftSplitter() const { return leftSplitter_; }
    QuelboSplitter *slotSplitter() const { return slotSplitter_; }
    QuelboSplitter *dockSplitter() const { return dockSplitter_; }

protected:
    void refresh() override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void arrange();

    QuelboLayoutModel &layout_;
    QuelboLiveSizes &sizes_;
    QuelboLeftColumn *top_;
    QuelboLeftColumn *bottom_;
    QuelboEditorCard *card_;
    QuelboResultsDock *dock_;
    QuelboSplitter *leftSplitter_;
    QuelboSplitter *slotSplitter_;
    QuelboSplitter *dockSplitter_;
};

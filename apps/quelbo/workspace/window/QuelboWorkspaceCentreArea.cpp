/*
 * Places the left column, the editor card, the results dock and three splitters by plain geometry,
 * without a Qt layout. Model changes, resizes, layout requests and splitter drags all end in
 * arrange, which reads the layout state and the shared live sizes. A drag first writes its value
 * into those sizes and then arranges, so they are the one place where the dragged sizes are kept.
 */
#include "QuelboWorkspaceCentreArea.h"

#include "QuelboEditorCard.h"
#include "QuelboLeftColumn.h"
#include "QuelboResultsDock.h"
#include "QuelboWorkspaceLayoutRules.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboSplitter.h"
#include "apps/quelbo/workspace/model/QuelboProjectFileOperations.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"

#include <QPainter>

using namespace QuelboWorkspaceLayoutRules;

// The sizes are held by reference and must outlive this widget. The commit callback is copied into
// all three splitters.
QuelboWorkspaceCentreArea::QuelboWorkspaceCentreArea(const Models &models, QuelboLiveSizes &sizes,
                                                     std::function<void()> commitPanelSizes, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , layout_(models.workspaceParts.layoutModel)
    , sizes_(sizes)
{
    QuelboWorkspaceModel &model = models.workspace;
    refreshesWhile(model);
    QuelboWorkspaceWindowSurfaces &surfaces = *models.surfaces;
    refreshOn(layout_, &QuelboLayoutModel::changed);
    const QuelboLeftColumn::Models column{layout_, models.workspaceParts.helperStatus, models.workspaceParts.gitModel, surfaces};
    top_ = new QuelboLeftColumn(column, QuelboLeftSlot::top, std::nullopt, QuelboPanelDisplayMode::docked, {}, this);
    bottom_ = new QuelboLeftColumn(column, QuelboLeftSlot::bottom, std::nullopt, QuelboPanelDisplayMode::docked, {}, this);
    card_ = new QuelboEditorCard({models.workspaceParts.editorTabs, models.workspaceParts.documentState, models.workspaceParts.editorBridge, models.workspaceParts.gitModel,
                                  models.services.workingTree(), model.projectURL(),
                                  [model = QPointer<QuelboWorkspaceModel>(&model), files = &models.workspaceParts.fileOperations] {
                                      // The guarded model pointer is tested before the plain files
                                      // pointer is used, since the callback may be called long
                                      // after this constructor.
                                      if (model)
                                          files->createPythonFile();
                                  },
                                  surfaces},
                                 this);
    // The dock needs a surface even while none is open, so it falls back to the last one; arrange
    // keeps it hidden until the layout names a surface.
    dock_ = new QuelboResultsDock(QuelboResultsDock::Models::of(models),
                                  model.layout().resultsSurface.value_or(model.layout().lastResultsSurface),
                                  QuelboPanelDisplayMode::docked, {}, this);
    leftSplitter_ = new QuelboSplitter(QuelboSplitter::Axis::columns, ink(), sizes.leftColumnWidth, {kLeftColumnLower, kLeftColumnUpper},
                                       false, kLeftColumnReset, commitPanelSizes, this);
    slotSplitter_ = new QuelboSplitter(QuelboSplitter::Axis::rows, ink(), sizes.leftSlotSplit, {90, 520}, false, std::nullopt, commitPanelSizes, this);
    dockSplitter_ = new QuelboSplitter(QuelboSplitter::Axis::rows, ink(), sizes.dockHeight, {120, 520}, true, kDefaultDockHeight, commitPanelSizes, this);
    connect(leftSplitter_, &QuelboSplitter::valueChanged, this, [this](double value) {
        sizes_.leftColumnWidth = value;
        arrange();
    });
    connect(slotSplitter_, &QuelboSplitter::valueChanged, this, [this](double value) {
        sizes_.leftSlotSplit = value; // kept as dragged; the shown height is clamped
        arrange();
    });
    connect(dockSplitter_, &QuelboSplitter::valueChanged, this, [this](double value) {
        sizes_.dockHeight = storedDockHeight(value, height());
        arrange();
    });
    refreshNow();
}

void QuelboWorkspaceCentreArea::refresh()
{
    const auto &layout = layout_.state();
    // When the results close, the dock keeps its surface and is only hidden by arrange.
    if (layout.resultsSurface)
        dock_->setSurface(*layout.resultsSurface);
    for (QuelboSplitter *splitter : {leftSplitter_, slotSplitter_, dockSplitter_})
        splitter->setColors(ink());
    arrange();
}

bool QuelboWorkspaceCentreArea::event(QEvent *event)
{
    // The dock's layout changed, maybe with what its surface needs (the
    // debugger shown): the dock is placed again.
    if (event->type() == QEvent::LayoutRequest)
        arrange();
    // The event still goes to the base class, because arranging does not replace its normal
    // handling.
    return QuelboWorkspaceViewBase::event(event);
}

void QuelboWorkspaceCentreArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Works from the current state each time and writes nothing to sizes_ itself, so a window made
// narrow and wide again gets the user's sizes back.
void QuelboWorkspaceCentreArea::arrange()
{
    const auto &layout = layout_.state();
    const int h = height();
    int x = 0;
    // In a narrow window the column narrows, or gives way, so the editor keeps a usable width.
    const std::optional<double> shownLeft =
        layout.sidebarVisible ? shownLeftColumn(width(), sizes_.leftColumnWidth) : std::nullopt;
    // No value has two causes, a sidebar the user closed and a window too narrow for it; both hide
    // the column and its splitter alike.
    const bool sidebar = shownLeft.has_value();
    top_->setVisible(sidebar);
    leftSplitter_->setVisible(sidebar);
    const bool split = sidebar && layout.leftBottomTool.has_value();
    bottom_->setVisible(split);
    slotSplitter_->setVisible(split);
    if (sidebar) {
        const int columnWidth = int(*shownLeft);
        if (split) {
            // With a height of 600, a shown split of 200.6 and a gap of 8, the top panel gets 200,
            // the splitter starts at 200, and the bottom panel starts at 208 with a height of 392.
            const Bounds slot = leftTopSlot(h, sizes_.leftSlotSplit);
            slotSplitter_->setRange({slot.lower, slot.upper});
            slotSplitter_->setReset(slot.reset);
            slotSplitter_->setValue(slot.shown);
            const int topHeight = int(slot.shown);
            top_->setGeometry(0, 0, columnWidth, topHeight);
            slotSplitter_->setGeometry(0, topHeight, columnWidth, int(kGap));
            // In a very low window the subtraction can fall below zero; the clamp gives the panel
            // no height instead of a negative one.
            bottom_->setGeometry(0, topHeight + int(kGap), columnWidth, std::max(0, h - topHeight - int(kGap)));
        } else {
            top_->setGeometry(0, 0, columnWidth, h);
        }
        // A drag starts from the width shown and stops where the editor would get too narrow.
        leftSplitter_->setRange({std::min(kLeftColumnLower, *shownLeft), leftColumnUpper(width(), sizes_.leftColumnWidth)});
        // The width shown can lie under kLeftColumnLower in a narrow window. The range's lower end
        // is dropped to it for that reason, so the value stays inside the range.
        leftSplitter_->setValue(*shownLeft);
        leftSplitter_->setGeometry(columnWidth, 0, int(kGap), h);
        // The left edge of the editor and the dock. It stays 0 without a sidebar, so they then
        // take the full width.
        x = columnWidth + int(kGap);
    }
    const int editorWidth = std::max(0, width() - x);
    const bool docked = layout.resultsSurface.has_value();
    dock_->setVisible(docked);
    dockSplitter_->setVisible(docked);
    if (docked) {
        // The rule's name is written in full because inside this class the plain name finds the
        // member function dock(). The needed height lets the current surface have a say in the
        // result.
        const Bounds dock = QuelboWorkspaceLayoutRules::dock(h, sizes_.dockHeight, dock_->neededHeight());
        dockSplitter_->setRange({dock.lower, dock.upper});
        dockSplitter_->setReset(dock.reset);
        dockSplitter_->setValue(dock.shown);
        const int dockHeight = int(dock.shown);
        // With a height of 700, a dock of 220 and a gap of 8, the card gets 472, the splitter lies
        // at 472 and the dock runs from 480 to 700.
        const int cardHeight = std::max(0, h - dockHeight - int(kGap));
        card_->setGeometry(x, 0, editorWidth, cardHeight);
        dockSplitter_->setGeometry(x, cardHeight, editorWidth, int(kGap));
        dock_->setGeometry(x, cardHeight + int(kGap), editorWidth, dockHeight);
    } else {
        card_->setGeometry(x, 0, editorWidth, h);
    }
}

void QuelboWorkspaceCentreArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The canvas colour shows wherever the panels and the card leave this widget uncovered.
    painter.fillRect(rect(), ink().colour(QuelboColourRole::canvas));
}

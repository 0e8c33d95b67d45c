/*
 * Drives one flat list in which a row's kind, as the items model reports it, picks both the
 * delegate that draws it and what a click, Return or Space does. Input comes from the list as a
 * row number and ends in a change to the items model, a file opened through the documents model,
 * or a call to the function the panel was handed. The selected file travels the other way, from
 * the documents model into the items model. The free functions at the end build what a panel needs
 * from a session and register the factory that creates it.
 */
#include "QuelboLearnPanel.h"

#include "QuelboLearnDelegates.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/learn/QuelboLearnItemsModel.h"
#include "apps/quelbo/workspace/chrome/QuelboRowKindDelegate.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/chrome/model/QuelboToolWindowID.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

namespace {
using Kind = QuelboLearnItem::Kind;
} // namespace

// Only perform is moved out of models, so models.documents is still good to use in the body below.
QuelboLearnPanel::QuelboLearnPanel(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , items_(models.items)
    , documents_(&models.documents)
    , perform_(std::move(models.perform))
{
    setObjectName(QStringLiteral("QuelboLearnPanel"));
    // The model arrives without a parent; from here on it is deleted with the panel. items_ is a
    // plain reference, so nothing else may delete the model earlier.
    items_.setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, QuelboSpacing::narrow, 0, QuelboSpacing::narrow);
    outer->setSpacing(0);

    list_ = new QuelboThemedListView(this);
    list_->setObjectName(QStringLiteral("learnList"));
    list_->setAccessibleName(QStringLiteral("Learn"));
    list_->setSpaceToggles(true);
    // Rows of help text wrap, so their height follows the width.
    list_->setResizeMode(QListView::Adjust);
    // With uniform sizes Qt would measure one row and use its height for the rest, which wrapped
    // text does not allow.
    list_->setUniformItemSizes(false);
    list_->setWordWrap(true);
    sections_ = new QuelboLearnSectionDelegate(list_);
    lessons_ = new QuelboLearnLessonDelegate(list_);
    notes_ = new QuelboLearnNoteDelegate(list_);
    guides_ = new QuelboLearnGuideDelegate(list_);
    buttons_ = new QuelboLearnButtonsDelegate(list_);
    delegates_ = {sections_, lessons_, notes_, guides_, buttons_};
    // delegateFor hands out the five pointers set above, so they must be assigned before the model
    // is set and the list starts asking for rows.
    list_->setItemDelegate(new QuelboRowKindDelegate([this](const QModelIndex &index) -> QStyledItemDelegate * { return delegateFor(index); }, list_));
    list_->setModel(&items_);
    // Uses the same hit test as the click handler below, so what counts as a control and which
    // button gets pressed cannot disagree.
    list_->isRowControl = [this](const QModelIndex &index, const QPoint &position) { return buttonAt(index, position).has_value(); };
    connect(list_, &QuelboThemedListView::rowControlClicked, this, [this](const QModelIndex &index, const QPoint &position) {
        if (const std::optional<int> button = buttonAt(index, position))
            pressButton(index.row(), *button);
    });
    connect(list_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index, const std::optional<QPoint> &position) {
        // A click beside a row's buttons presses none of them.
        const Kind kind = items_.rowAt(index.row()).kind;
        // Without a position the row goes on to activate, which presses its first button.
        if (position && (kind == Kind::lessonActions || kind == Kind::guideAction))
            return;
        activate(index.row());
    });
    connect(list_, &QuelboThemedListView::rowToggled, this, [this](const QModelIndex &index) { toggle(index.row()); });
    outer->addWidget(list_);

    connect(&models.documents, &QuelboEditorTabsModel::selectedFileChanged, this, [this] {
        if (documents_)
            items_.setSelectedFile(documents_->selectedFileURL());
    });
    // The signal reports later changes only, so the file already selected is passed on once by
    // hand.
    items_.setSelectedFile(models.documents.selectedFileURL());
    load();
    refreshNow();
}

void QuelboLearnPanel::showEvent(QShowEvent *event)
{
    QuelboWorkspaceViewBase::showEvent(event);
    // Files added to the examples folder appear the next time the panel shows.
    load();
}

// Runs from the constructor and again at each show event, so the model has to accept being loaded
// repeatedly.
void QuelboLearnPanel::load() { items_.load(QuelboAppFolders::examplesFolderURL); }

const QList<QuelboLearnCourse> &QuelboLearnPanel::courses() const { return items_.courses(); }
const QList<QuelboLearnLesson> &QuelboLearnPanel::examples() const { return items_.examples(); }
const QSet<QString> &QuelboLearnPanel::completedLessonIDs() const { return items_.completedLessonIDs(); }

std::optional<QUrl> QuelboLearnPanel::currentLessonURL(const QuelboLearnCourse &course) const { return items_.currentLessonURL(course); }

void QuelboLearnPanel::toggleCompletion(const QUrl &lessonURL) { items_.toggleCompletion(lessonURL); }

void QuelboLearnPanel::openLessonFile(const QUrl &url)
{
    const QString path = url.toLocalFile();
    // toLocalFile gives an empty path for a URL that is not a local file. The slash test catches a
    // folder URL such as "/lessons/" even when nothing exists there, and isDir catches an existing
    // folder written without the slash. A missing file is not stopped here.
    if (!documents_ || path.isEmpty() || path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir())
        return;
    // The documents model hides a diff or history view, lets the newest
    // request win, and settles unsaved changes before it opens.
    documents_->openFile(url);
}

void QuelboLearnPanel::perform(std::optional<QuelboProductGuideAction> action)
{
    // A row may carry no action, and calling an empty std::function would throw.
    if (action && perform_)
        perform_(*action);
}

void QuelboLearnPanel::setCourseExpanded(const QString &id, bool expanded) { items_.setCourseExpanded(id, expanded); }
void QuelboLearnPanel::setUsingQuelboExpanded(bool expanded) { items_.setUsingQuelboExpanded(expanded); }
void QuelboLearnPanel::setExamplesExpanded(bool expanded) { items_.setExamplesExpanded(expanded); }
void QuelboLearnPanel::setGuideExpanded(const QString &id, bool expanded) { items_.setGuideExpanded(id, expanded); }

void QuelboLearnPanel::activate(int row)
{
    if (row < 0 || row >= items_.rowCount())
        return;
    // A copy, because opening a file can change the selected file, which comes back into the items
    // model while item is still in use.
    const QuelboLearnItem item = items_.rowAt(row);
    switch (item.kind) {
    case Kind::section:
    case Kind::guide:
        items_.toggle(row);
        break;
    case Kind::lesson:
    case Kind::example:
        openLessonFile(item.url);
        break;
    case Kind::lessonActions:
    case Kind::guideAction:
        pressButton(row, 0);
        break;
    default:
        break;
    }
}

void QuelboLearnPanel::toggle(int row)
{
    if (row < 0 || row >= items_.rowCount())
        return;
    const QuelboLearnItem item = items_.rowAt(row);
    switch (item.kind) {
    case Kind::lesson:
        toggleCompletion(item.url);
        break;
    // Button 1 is the completion button, so Space here has the same effect as on a lesson row.
    case Kind::lessonActions:
        pressButton(row, 1);
        break;
    default:
        // An example has no completion to flip, so it opens just as it does with Return.
        activate(row);
        break;
    }
}

void QuelboLearnPanel::pressButton(int row, int button)
{
    if (row < 0 || row >= items_.rowCount())
        return;
    const QuelboLearnItem item = items_.rowAt(row);
    // A guide's row has a single action, so the button number is ignored.
    if (item.kind == Kind::guideAction) {
        perform(item.action);
        return;
    }
    if (item.kind != Kind::lessonActions)
        return;
    // Without a lesson to continue with, button 0 opens the row's own lesson. Any other number
    // toggles completion.
    if (button == 0)
        openLessonFile(item.continueURL.isEmpty() ? item.url : item.continueURL);
    else
        toggleCompletion(item.url);
}

std::optional<int> QuelboLearnPanel::buttonAt(const QModelIndex &index, const QPoint &position) const
{
    const QuelboLearnItem &item = items_.rowAt(index.row());
    if (item.kind != Kind::lessonActions && item.kind != Kind::guideAction)
        return std::nullopt;
    // Laid out afresh in the row's current rectangle, so no stored positions go stale after
    // scrolling or resizing. visualRect is in viewport coordinates, and position must be too. A
    // point inside the second rectangle gives 1; a point in a gap gives no value.
    const auto laid = buttons_->buttons(item, list_->visualRect(index));
    for (qsizetype i = 0; i < laid.size(); ++i)
        if (laid.at(i).rect.contains(position))
            return int(i);
    return std::nullopt;
}

QuelboLearnDelegate *QuelboLearnPanel::delegateFor(const QModelIndex &index) const
{
    switch (items_.rowAt(index.row()).kind) {
    case Kind::section:
        return sections_;
    case Kind::lesson:
    case Kind::example:
        return lessons_;
    case Kind::guide:
        return guides_;
    case Kind::lessonActions:
    case Kind::guideAction:
        return buttons_;
    // A kind without a case above is drawn as a note.
    default:
        return notes_;
    }
}

void QuelboLearnPanel::refresh()
{
    // An empty builtInk_ equals no colours, so the first call always gets through.
    if (builtInk_ == ink())
        return;
    builtInk_ = ink();
    for (QuelboLearnDelegate *delegate : std::as_const(delegates_))
        delegate->setColors(ink());
    // setColors only stores the colours; the rows change on screen with this repaint.
    list_->viewport()->update();
}

namespace {

// Takes the user where a guide's workflow happens in the window.
void performInWindow(const QuelboWorkspaceModelParts &workspace, QuelboProductGuideAction action)
{
    // There is no default, so an action without a case does nothing.
    switch (action) {
    case QuelboProductGuideAction::project:
        workspace.layoutModel.showToolWindow(QuelboToolWindowID::project);
        break;
    case QuelboProductGuideAction::run:
        workspace.layoutModel.showResultsSurface(QuelboResultsSurface::run);
        break;
    case QuelboProductGuideAction::console:
        workspace.layoutModel.showResultsSurface(QuelboResultsSurface::console);
        break;
    case QuelboProductGuideAction::helper:
        workspace.helperStatus.presentSetup();
        break;
    case QuelboProductGuideAction::packages:
        workspace.layoutModel.showResultsSurface(QuelboResultsSurface::packages);
        break;
    case QuelboProductGuideAction::settings:
        QuelboWorkspaceOperations::showProjectSettings(workspace.projectSettingsModel);
        break;
    }
}

} // namespace

QuelboLearnPanel::Models quelboLearnPanelModels(QuelboWorkspaceSession &session)
{
    QuelboWorkspaceModel &workspace = session.model();
    // The returned function can outlive the workspace model. The pointer then turns null and a
    // guide's button does nothing, instead of reaching into parts.
    QPointer<QuelboWorkspaceModel> guarded(&workspace);
    // Created without a parent, so the caller must pass the result to a panel, whose constructor
    // takes ownership.
    auto *items = new QuelboLearnItemsModel(session.parts().project.defaults());
    return {*items, session.parts().editorTabs, [guarded, parts = session.parts()](QuelboProductGuideAction action) {
                if (guarded)
                    performInWindow(parts, action);
            }};
}

void registerLearnPanel(QuelboWorkspaceSurfaceFactories &factories)
{
    // Each call builds a separate panel with its own items model, owned by parent. The colours
    // argument goes unused, since the panel reads its ink in refresh.
    factories.leftPanels[QuelboToolWindowID::learn] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboLearnPanel(quelboLearnPanelModels(session), parent);
    };
}

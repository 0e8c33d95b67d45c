/*
 * Builds a tool window's header, command bar and content as one card, for a docked slot or a
 * detached window. Changes in the layout or Helper model lead to refresh(), which calls rebuild()
 * only when the tool, the colours or, for the commit panel, the Helper's availability differ from
 * what was last built. rebuild() drops all the parts and makes them again, so pointers from
 * header(), options() and content() do not last beyond it. The options menu calls back into
 * move(), minimize() and remove(), which act on the layout model or the detached window according
 * to displayMode_.
 */
#include "QuelboLeftColumn.h"

#include "QuelboPanelOptionsMenu.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "QuelboWorkspaceCard.h"
#include "QuelboWorkspaceWindowSurfaces.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalBar.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalCommand.h"
#include "apps/quelbo/workspace/chrome/QuelboPanelHeader.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

QuelboLeftColumn::QuelboLeftColumn(Models models, QuelboLeftSlot slot,
                                             std::optional<QuelboToolWindowID> fixedTool, QuelboPanelDisplayMode displayMode,
                                             std::function<void()> closeDetached, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , layout_(models.layout)
    , helper_(models.helper)
    , git_(models.git)
    , surfaces_(models.surfaces)
    , slot_(slot)
    , fixedTool_(fixedTool)
    , displayMode_(displayMode)
    , closeDetached_(std::move(closeDetached))
{
    refreshesWhile(layout_);
    refreshOn(layout_, &QuelboLayoutModel::changed);
    refreshOn(helper_, &QuelboHelperStatusModel::changed);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline);
    column_->setSpacing(0);
    refreshNow();
}

// A fixed tool wins over the layout; otherwise the slot follows the layout and may be empty.
std::optional<QuelboToolWindowID> QuelboLeftColumn::displayedTool() const
{
    if (fixedTool_)
        return fixedTool_;
    const auto &layout = layout_.state();
    if (slot_ == QuelboLeftSlot::top)
        return layout.leftTopTool;
    return layout.leftBottomTool;
}

void QuelboLeftColumn::refresh()
{
    const auto tool = displayedTool();
    const bool helper = helper_.state().helperAvailable;
    const bool commit = tool == QuelboToolWindowID::commit;
    // Only the commit panel looks different without the Helper. With the project tree shown, a
    // Helper that starts or stops rebuilds nothing, so the tree keeps its state.
    if (built_ && tool == builtTool_ && (!commit || helper == builtHelper_) && builtInk_ == ink())
        return;
    // Recorded before rebuild(), so a refresh arriving while it runs with the same state returns
    // early.
    built_ = true;
    builtTool_ = tool;
    builtHelper_ = helper;
    builtInk_ = ink();
    rebuild(tool);
    update();
}

void QuelboLeftColumn::rebuild(std::optional<QuelboToolWindowID> tool)
{
    for (QWidget *old : {header_ ? static_cast<QWidget *>(header_) : nullptr, bar_, content_})
        if (old) {
            // Hidden at once but deleted later, since the click that led here may come from one of
            // these widgets and its handler must be able to return.
            old->hide();
            old->deleteLater();
        }
    header_ = nullptr;
    options_ = nullptr;
    bar_ = nullptr;
    content_ = nullptr;
    // This deletes the layout's items and stretches, not the widgets, which are handled above.
    while (column_->count())
        delete column_->takeAt(0);
    // A bottom slot without a tool window is an empty card.
    if (!tool) {
        column_->addStretch(1);
        return;
    }
    const QPointer<QuelboLayoutModel> layout(&layout_);

    header_ = new QuelboPanelHeader(QuelboToolWindowIDs::title(*tool), ink(), displayMode_ == QuelboPanelDisplayMode::docked, this);
    if (*tool == QuelboToolWindowID::learn) {
        auto *book = new QuelboWindowIconButton(QuelboIcon("book.closed"), QSize(18, 18), 12, ink(), [this] { surfaces_.showGuide(); },
                                                header_);
        book->setColour(ink().colour(QuelboColourRole::accent));
        book->setHelp(QStringLiteral("Open the Python book"));
        book->setEnabled(surfaces_.canShowGuide());
        header_->addAction(book);
    }
    // Tools without a panel of their own get no options menu, and further down an empty state as
    // content.
    if (const auto panel = QuelboWorkspacePanelIDs::fromLeftToolWindow(*tool)) {
        QuelboPanelOptionsMenu::Actions actions;
        const QuelboWorkspacePanelID id = *panel;
        actions.move = [this, id] { move(id); };
        actions.minimize = [this, id] { minimize(id); };
        actions.remove = [this, id] { remove(id); };
        // The project panel is the one that cannot be removed, and the only one that offers to
        // collapse its tree.
        actions.canRemove = *tool != QuelboToolWindowID::project;
        if (*tool == QuelboToolWindowID::project)
            actions.collapseAll = [layout] {
                if (layout)
                    layout->collapseProjectTree();
            };
        options_ = new QuelboPanelOptionsMenu(ink(), displayMode_, actions, header_);
        header_->addAction(options_);
    }
    column_->addWidget(header_);

    const bool helper = helper_.state().helperAvailable;
    if (*tool == QuelboToolWindowID::project || *tool == QuelboToolWindowID::commit) {
        auto *bar = new QuelboLocalBar(ink(), this);
        // The bar is made before the content, so the command reads content_ when clicked. The
        // method is called by name, so the project view must keep it invokable under that name.
        if (*tool == QuelboToolWindowID::project)
            bar->addWidget(new QuelboLocalCommand(QStringLiteral("New"), QuelboIcon("plus"), ink(), true, std::nullopt, [this] {
                // The tree asks for the name first; a file made as
                // "untitled.py" and saved under another name would stay behind.
                if (content_)
                    QMetaObject::invokeMethod(content_, "askForNewPythonFile");
            }, bar));
        else if (helper)
            bar->addWidget(new QuelboLocalCommand(QStringLiteral("Refresh"), QuelboIcon("arrow.clockwise"), ink(), true, std::nullopt,
                                                  [git = QPointer<QuelboGitModel>(&git_)] {
                                                      if (git)
                                                          git->refreshStatus();
                                                  },
                                                  bar));
        else
            bar->addWidget(new QuelboLocalCommand(QStringLiteral("Set up Helper"), QuelboIcon("shippingbox.and.arrow.backward"), ink(),
                                                  true, std::nullopt,
                                                  [helper = QPointer<QuelboHelperStatusModel>(&helper_)] {
                                                      if (helper)
                                                          helper->presentSetup();
                                                  },
                                                  bar));
        bar_ = bar;
        column_->addWidget(bar_);
    }

    // The same Helper test chose the bar above, so "Set up Helper" goes with the required state
    // and "Refresh" with the real panel.
    if (*tool == QuelboToolWindowID::commit && !helper) {
        content_ = surfaces_.helperRequiredState(QStringLiteral("Version control"), this);
    } else if (QuelboWorkspacePanelIDs::fromLeftToolWindow(*tool)) {
        content_ = surfaces_.leftPanel(*tool, ink(), this);
        if (!content_) // an empty place until the panel is there
            content_ = new QWidget(this);
    } else {
        content_ = new QuelboActionEmptyState(ink(), QuelboToolWindowIDs::title(*tool), {}, std::nullopt, this);
    }
    column_->addWidget(content_, 1);
}

// A detached panel occupies no slot, so it leaves the layout's focus alone.
void QuelboLeftColumn::focusSlot()
{
    if (displayMode_ == QuelboPanelDisplayMode::docked)
        layout_.focusLeftSlot(slot_);
}

void QuelboLeftColumn::mousePressEvent(QMouseEvent *event)
{
    focusSlot();
    QWidget::mousePressEvent(event);
}

// Moves the panel to the other place: from the column to a window of its own, or from that window
// back into the column.
void QuelboLeftColumn::move(QuelboWorkspacePanelID panel)
{
    if (displayMode_ == QuelboPanelDisplayMode::docked) {
        surfaces_.openDetached(panel);
        layout_.closePanel(panel);
        return;
    }
    // Closing the detached window may destroy this view, so the layout is held in a local pointer
    // and no member is used after the call.
    const QPointer<QuelboLayoutModel> layout(&layout_);
    if (closeDetached_)
        closeDetached_();
    if (layout)
        layout->revealPanel(panel);
}

void QuelboLeftColumn::minimize(QuelboWorkspacePanelID panel)
{
    // Detached, the window itself is minimized and the layout stays as it is; docked, the panel is
    // closed but keeps its toolbar entry, unlike in remove().
    if (displayMode_ == QuelboPanelDisplayMode::detached) {
        QuelboPanelOptionsMenu::minimizeKeyWindow();
        return;
    }
    layout_.closePanel(panel);
}

void QuelboLeftColumn::remove(QuelboWorkspacePanelID panel)
{
    layout_.removePanelFromToolbar(panel);
    // Closing comes last, as the view may not outlive it.
    if (displayMode_ == QuelboPanelDisplayMode::detached && closeDetached_)
        closeDetached_();
}

void QuelboLeftColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QuelboWorkspaceCard::paintCard(painter, rect(), ink());
}

void QuelboLeftColumn::focusFirstField()
{
    refreshNow(); // the panel of the tool just chosen, not the one before
    // A panel just built shows its widgets on the next turn of the loop.
    QTimer::singleShot(0, this, [this] {
        // The slot may hold no tool, and then there is no content to search.
        if (!content_)
            return;
        const QList<QLineEdit *> fields = content_->findChildren<QLineEdit *>();
        // Takes the first match in the order of the widget tree, which need not be the Tab order.
        // Hidden, disabled and read-only fields are passed over; with none left, the focus stays
        // where it was.
        for (QLineEdit *field : fields)
            if (field->isVisible() && field->isEnabled() && !field->isReadOnly() && field->focusPolicy() != Qt::NoFocus) {
                field->setFocus(Qt::ShortcutFocusReason);
                // With the old text selected, typing replaces it.
                field->selectAll();
                return;
            }
    });
}

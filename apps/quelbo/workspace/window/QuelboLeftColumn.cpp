#include "QuelboLeftColumn.h"

#include "QuelboPanelOptionsMenu.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "QuelboWorkspaceCard.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"
#include "QuelboWorkspaceWindowSurfaces.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalBar.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalCommand.h"
#include "apps/quelbo/workspace/chrome/QuelboPanelHeader.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"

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
    , model_(models.workspace)
    , surfaces_(models.surfaces)
    , slot_(slot)
    , fixedTool_(fixedTool)
    , displayMode_(displayMode)
    , closeDetached_(std::move(closeDetached))
{
    QuelboWorkspaceModel &model = models.workspace;
    refreshesWhile(model);
    refreshOn(model.layoutModel(), &QuelboLayoutModel::changed);
    refreshOn(model.helperStatus(), &QuelboHelperStatusModel::changed);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline);
    column_->setSpacing(0);
    refreshNow();
}

std::optional<QuelboToolWindowID> QuelboLeftColumn::displayedTool() const
{
    if (fixedTool_)
        return fixedTool_;
    const auto &layout = model().layout();
    if (slot_ == QuelboLeftSlot::top)
        return layout.leftTopTool;
    return layout.leftBottomTool;
}

void QuelboLeftColumn::refresh()
{
    const auto tool = displayedTool();
    const bool helper = model().helper().helperAvailable;
    const bool commit = tool == QuelboToolWindowID::commit;
    if (built_ && tool == builtTool_ && (!commit || helper == builtHelper_) && builtInk_ == ink())
        return;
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
            old->hide();
            old->deleteLater();
        }
    header_ = nullptr;
    options_ = nullptr;
    bar_ = nullptr;
    content_ = nullptr;
    while (column_->count())
        delete column_->takeAt(0);
    // A bottom slot without a tool window is an empty card.
    if (!tool) {
        column_->addStretch(1);
        return;
    }
    auto &model = this->model();
    const QPointer<QuelboWorkspaceModel> weak(&model);

    header_ = new QuelboPanelHeader(QuelboToolWindowIDs::title(*tool), ink(), displayMode_ == QuelboPanelDisplayMode::docked, this);
    if (*tool == QuelboToolWindowID::learn) {
        auto *book = new QuelboWindowIconButton(QuelboIcon("book.closed"), QSize(18, 18), 12, ink(), [this] { surfaces_.showGuide(); },
                                                header_);
        book->setColour(ink().palette.blue);
        book->setHelp(QStringLiteral("Open the Python book"));
        book->setEnabled(surfaces_.canShowGuide());
        header_->addAction(book);
    }
    if (const auto panel = QuelboWorkspacePanelIDs::fromLeftToolWindow(*tool)) {
        QuelboPanelOptionsMenu::Actions actions;
        const QuelboWorkspacePanelID id = *panel;
        actions.move = [this, id] { move(id); };
        actions.minimize = [this, id] { minimize(id); };
        actions.remove = [this, id] { remove(id); };
        actions.canRemove = *tool != QuelboToolWindowID::project;
        if (*tool == QuelboToolWindowID::project)
            actions.collapseAll = [weak] {
                if (!weak)
                    return;
                weak->layoutModel().collapseProjectTree();
            };
        options_ = new QuelboPanelOptionsMenu(ink(), displayMode_, actions, header_);
        header_->addAction(options_);
    }
    column_->addWidget(header_);

    const bool helper = model.helper().helperAvailable;
    if (*tool == QuelboToolWindowID::project || *tool == QuelboToolWindowID::commit) {
        auto *bar = new QuelboLocalBar(ink(), this);
        if (*tool == QuelboToolWindowID::project)
            bar->addWidget(new QuelboLocalCommand(QStringLiteral("New"), QuelboIcon("plus"), ink(), true, std::nullopt, [this] {
                // The tree asks for the name first; a file made as
                // "untitled.py" and saved under another name would stay behind.
                if (content_)
                    QMetaObject::invokeMethod(content_, "askForNewPythonFile");
            }, bar));
        else if (helper)
            bar->addWidget(new QuelboLocalCommand(QStringLiteral("Refresh"), QuelboIcon("arrow.clockwise"), ink(), true, std::nullopt,
                                                  [weak] {
                                                      if (weak)
                                                          weak->gitModel().refreshStatus();
                                                  },
                                                  bar));
        else
            bar->addWidget(new QuelboLocalCommand(QStringLiteral("Set up Helper"), QuelboIcon("shippingbox.and.arrow.backward"), ink(),
                                                  true, std::nullopt,
                                                  [weak] {
                                                      if (weak)
                                                          QuelboWorkspaceOperations::presentHelperSetup(*weak);
                                                  },
                                                  bar));
        bar_ = bar;
        column_->addWidget(bar_);
    }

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

void QuelboLeftColumn::focusSlot()
{
    if (displayMode_ == QuelboPanelDisplayMode::docked)
        model().layoutModel().focusLeftSlot(slot_);
}

void QuelboLeftColumn::mousePressEvent(QMouseEvent *event)
{
    focusSlot();
    QWidget::mousePressEvent(event);
}

void QuelboLeftColumn::move(QuelboWorkspacePanelID panel)
{
    if (displayMode_ == QuelboPanelDisplayMode::docked) {
        surfaces_.openDetached(panel);
        model().layoutModel().closePanel(panel);
        return;
    }
    const QPointer<QuelboWorkspaceModel> model(&this->model());
    if (closeDetached_)
        closeDetached_();
    if (model)
        model->layoutModel().revealPanel(panel);
}

void QuelboLeftColumn::minimize(QuelboWorkspacePanelID panel)
{
    if (displayMode_ == QuelboPanelDisplayMode::detached) {
        QuelboPanelOptionsMenu::minimizeKeyWindow();
        return;
    }
    model().layoutModel().closePanel(panel);
}

void QuelboLeftColumn::remove(QuelboWorkspacePanelID panel)
{
    model().layoutModel().removePanelFromToolbar(panel);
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
        if (!content_)
            return;
        const QList<QLineEdit *> fields = content_->findChildren<QLineEdit *>();
        for (QLineEdit *field : fields)
            if (field->isVisible() && field->isEnabled() && !field->isReadOnly() && field->focusPolicy() != Qt::NoFocus) {
                field->setFocus(Qt::ShortcutFocusReason);
                field->selectAll();
                return;
            }
    });
}

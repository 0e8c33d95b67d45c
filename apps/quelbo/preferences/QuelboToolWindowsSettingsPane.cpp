/*
 * Shows which tool panels are offered as checkboxes and writes each switch to a shared visibility
 * store. The store holds the hidden panels, so a ticked box means the panel is absent from that
 * set. A click goes through a plain function that works out the new set, then into the store, and
 * refresh() sets the boxes again from what the store says. The boxes therefore keep no state of
 * their own that could drift from the store.
 */
#include "QuelboToolWindowsSettingsPane.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelVisibilityStore.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using P = QuelboWorkspacePanelID;

// The order here is the order of the checkboxes. A panel may stand in only one of the two lists,
// since the pane keeps one box per panel, and the project panel must be in one of them because the
// constructor uses its box without a check.
QList<P> QuelboToolWindowsPaneContent::leftSidebarPanels()
{
    return {P::project, P::search, P::commit, P::learn, P::structure, P::bookmarks};
}

QList<P> QuelboToolWindowsPaneContent::resultsDockPanels()
{
    return {P::execution, P::tests, P::coverage, P::profiler, P::terminal, P::problems, P::packages, P::services, P::ollama, P::gitLog};
}

std::optional<QSet<P>> QuelboToolWindowsPaneContent::toggled(const QSet<P> &hidden, P panel, bool offered)
{
    if (panel == P::project && !offered)
        return std::nullopt;
    // Works on a copy: with search hidden, offering search gives an empty set, and then switching
    // commit off gives a set of commit alone.
    QSet<P> next = hidden;
    if (offered)
        next.remove(panel);
    else
        next.insert(panel);
    return next;
}

QuelboToolWindowsSettingsPane::QuelboToolWindowsSettingsPane(QuelboWorkspacePanelVisibilityStore &store, QWidget *parent)
    : QuelboSettingsForm(parent), store_(store)
{
    setObjectName(QStringLiteral("toolWindowsSettingsPane"));
    QuelboSettingsFormSection *intro = addSection(QString());
    auto *introText = new QLabel(tr("Choose which tool buttons appear in every project window."));
    introText->setWordWrap(true);
    intro->addRow(introText);
    intro->addCaption(tr("This is a global setting. The open panel, panel sizes, and collapsed state remain specific to each project."));

    const auto addPanels = [this](const QString &title, const QList<P> &panels) {
        QuelboSettingsFormSection *section = addSection(title);
        for (P panel : panels) {
            auto *box = new QCheckBox;
            box->setObjectName(QuelboWorkspacePanelIDs::rawValue(panel));
            section->addControlRow(QuelboWorkspacePanelIDs::systemImageName(panel), QuelboWorkspacePanelIDs::title(panel), box);
            checkboxes_.insert(panel, box);
            connect(box, &QCheckBox::toggled, this, [this, panel](bool offered) {
                // When toggled() gives none, nothing is stored, and the refresh() below puts the
                // tick back to match the store.
                if (const auto next = QuelboToolWindowsPaneContent::toggled(store_.hiddenPanels(), panel, offered)) {
                    // save() takes no set of its own, so the new set has to be in the store first.
                    store_.setHiddenPanels(*next);
                    store_.save();
                }
                refresh();
            });
        }
    };
    addPanels(QStringLiteral("Left Sidebar"), QuelboToolWindowsPaneContent::leftSidebarPanels());
    addPanels(QStringLiteral("Results Dock"), QuelboToolWindowsPaneContent::resultsDockPanels());
    // The box stays visible but cannot be clicked; toggled() keeps the same rule for a switch made
    // by code.
    checkboxes_.value(P::project)->setEnabled(false);

    QuelboSettingsFormSection *right = addSection(tr("Right Sidebar"));
    auto *assistant = new QWidget;
    auto *assistantColumn = new QVBoxLayout(assistant);
    assistantColumn->setContentsMargins(0, 0, 0, 0);
    assistantColumn->setSpacing(QuelboSpacing::tight);
    assistantColumn->addWidget(QuelboSettingsFormSection::iconLabel(QStringLiteral("wand.and.stars"), tr("AI Assistant"), assistant));
    assistantColumn->addWidget(QuelboSettingsFormSection::caption(
        tr("The AI Assistant is part of every project window and can be collapsed from that window."), assistant));
    right->addRow(assistant);

    QuelboSettingsFormSection *restoreSection = addSection(QString());
    restore_ = new QPushButton(tr("Restore Defaults"));
    restore_->setAutoDefault(false);
    restoreSection->addControlRow(QString(), tr("Restore the recommended tool buttons."), restore_);
    connect(restore_, &QPushButton::clicked, this, [this] {
        // The default is an empty hidden set, which offers all panels.
        store_.setHiddenPanels({});
        store_.save();
        refresh();
    });

    // Changes to the store made outside this pane reach the boxes through this signal.
    connect(&store_, &QuelboWorkspacePanelVisibilityStore::changed, this, &QuelboToolWindowsSettingsPane::refresh);
    refresh();
}

void QuelboToolWindowsSettingsPane::refresh()
{
    for (auto it = checkboxes_.cbegin(); it != checkboxes_.cend(); ++it) {
        // setChecked() would emit toggled and run the handler above, which writes to the store and
        // calls refresh() again. Blocking the box's signals keeps this a one-way copy from store
        // to box.
        const QSignalBlocker quiet(it.value());
        it.value()->setChecked(!store_.isHidden(it.key()));
    }
}

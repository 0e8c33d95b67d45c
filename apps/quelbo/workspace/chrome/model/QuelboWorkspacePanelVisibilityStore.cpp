/*
 * Keeps the set of hidden panels in memory and converts it to and from a JSON array of names in
 * the settings. Construction loads the set and writes it back at once if retired names or the
 * project panel were in it. Later changes come through setHiddenPanels, which tells listeners but
 * writes nothing, so they reach the settings only when save runs.
 */
#include "QuelboWorkspacePanelVisibilityStore.h"

#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboJson.h"

#include <QStringList>

namespace {
// Surfaces that older versions stored as panels; all three mean execution.
const QStringList kRetired = {QStringLiteral("run"), QStringLiteral("debug"), QStringLiteral("console")};

// Only an array made entirely of strings counts; anything else hides nothing.
QStringList storedStrings(const QJsonValue &value)
{
    QStringList strings;
    return QuelboJson::readValue(value, strings) ? strings : QStringList();
}
} // namespace

QuelboWorkspacePanelVisibilityStore &QuelboWorkspacePanelVisibilityStore::shared()
{
    static QuelboWorkspacePanelVisibilityStore *instance = new QuelboWorkspacePanelVisibilityStore(QuelboSettingsStore::standard());
    return *instance;
}

QuelboWorkspacePanelVisibilityStore::QuelboWorkspacePanelVisibilityStore(QuelboSettingsStore &defaults, QObject *parent)
    : QObject(parent)
    , defaults_(defaults)
{
    load();
}

QString QuelboWorkspacePanelVisibilityStore::defaultsKey() { return QStringLiteral("Quelbo.NativeWorkspace.HiddenPanels"); }

void QuelboWorkspacePanelVisibilityStore::load()
{
    const QStringList stored = storedStrings(defaults_.value(defaultsKey()));
    QStringList names;
    // Counts distinct retired names, so a repeated one counts once. With run, debug and console
    // stored the count is 3 and execution becomes hidden; with run and debug it is 2, both are
    // dropped and execution stays visible.
    int retiredKinds = 0;
    for (const QString &retired : kRetired)
        retiredKinds += stored.contains(retired) ? 1 : 0;
    for (const QString &name : stored) {
        if (!kRetired.contains(name))
            names.append(name);
    }
    // Execution stays visible unless every one of its surfaces was hidden.
    if (retiredKinds == kRetired.size())
        names.append(QStringLiteral("execution"));
    for (const QString &name : names) {
        // A name that matches no panel is skipped and disappears from the settings at the next
        // save.
        if (const auto panel = QuelboWorkspacePanelIDs::fromRaw(name))
            hiddenPanels_.insert(*panel);
    }
    if (retiredKinds > 0)
        save();
    if (hiddenPanels_.remove(QuelboWorkspacePanelID::project))
        save();
}

void QuelboWorkspacePanelVisibilityStore::setHiddenPanels(const QSet<QuelboWorkspacePanelID> &panels)
{
    if (panels == hiddenPanels_)
        return;
    hiddenPanels_ = panels;
    Q_EMIT changed();
}

void QuelboWorkspacePanelVisibilityStore::save()
{
    QStringList names;
    for (QuelboWorkspacePanelID panel : hiddenPanels_)
        names.append(QuelboWorkspacePanelIDs::rawValue(panel));
    // A QSet has no fixed order, so sorting makes equal sets give the same stored array.
    names.sort(Qt::CaseSensitive);
    defaults_.setValue(defaultsKey(), QJsonArray::fromStringList(names));
}

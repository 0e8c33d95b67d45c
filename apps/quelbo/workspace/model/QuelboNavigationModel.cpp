/*
 * Keeps a window's Back and Forward stacks and its recent files, and stores all three as JSON
 * text. Opening a file records the place being left on the Back stack, while Back and Forward move
 * places between the two stacks. The present place comes from the hooks, so it must be read before
 * the editor moves. Stack changes are announced, then stored, and a step opens its target last.
 */
#include "QuelboNavigationModel.h"

#include "QuelboProjectContainment.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceWindowStateStore.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

using Key = QuelboWorkspaceWindowStateStore::Key;

namespace {

constexpr qsizetype maximumRecentFiles = 20;
constexpr qsizetype maximumNavigationEntries = 50;

// The newest entry is at the end, so the surplus goes from the front: with 51 entries the first
// one is dropped.
void keepNewest(QList<QuelboNavigationLocation> &stack)
{
    if (stack.size() > maximumNavigationEntries)
        stack.remove(0, stack.size() - maximumNavigationEntries);
}

} // namespace

QuelboNavigationModel::QuelboNavigationModel(const QUrl &projectURL, QuelboWorkspaceWindowStateStore &store,
                                             Hooks hooks, QObject *parent)
    : QObject(parent)
    , projectURL_(projectURL)
    , store_(store)
    , hooks_(std::move(hooks))
{
    // Runs last because it needs the project URL and the store; it emits no signal.
    restore();
}

std::optional<QuelboNavigationLocation> QuelboNavigationModel::currentLocation() const
{
    // An empty hook counts as no selected file, and then there is no location to record.
    const auto selected = hooks_.selectedFile ? hooks_.selectedFile() : std::nullopt;
    if (!selected)
        return std::nullopt;
    const QuelboEditorCaretStatus caret = hooks_.caret ? hooks_.caret() : QuelboEditorCaretStatus{};
    return QuelboNavigationLocation{relativePath(*selected), std::max<qint64>(caret.line, 1),
                                    std::max<qint64>(caret.column, 1)};
}

// ---- Back and Forward ------------------------------------------------------------

void QuelboNavigationModel::navigateBack() { step(state_.backStack, state_.forwardStack); }

void QuelboNavigationModel::navigateForward() { step(state_.forwardStack, state_.backStack); }

// Both directions share this: the last entry of one stack is the target, and the present place
// goes onto the other, so the opposite step can return to it.
void QuelboNavigationModel::step(QList<QuelboNavigationLocation> &from, QList<QuelboNavigationLocation> &to)
{
    if (from.isEmpty())
        return;
    const QuelboNavigationLocation target = from.takeLast();
    if (auto current = currentLocation()) {
        to.append(*current);
        keepNewest(to);
    }
    Q_EMIT changed();
    persist();
    // Opening comes last, as it may move the caret that currentLocation() reads.
    openLocation(target);
}

void QuelboNavigationModel::openLocation(const QuelboNavigationLocation &location)
{
    const QUrl url = fileURL(location.relativePath);
    if (!QFileInfo::exists(url.toLocalFile()))
        return;
    if (hooks_.openFile)
        hooks_.openFile(url, location.line, location.column);
}

// Call this before the editor switches files, since currentLocation() must still give the place
// being left. With recordsHistory false both stacks stay as they are and only the recent files
// change.
void QuelboNavigationModel::recordOpening(const QUrl &fileURL, std::optional<qint64> line, bool recordsHistory)
{
    if (recordsHistory) {
        if (auto current = currentLocation()) {
            const QuelboNavigationLocation destination{relativePath(fileURL), line.value_or(1), 1};
            // With the caret at a.cpp 40:5, opening a.cpp without a line compares 40:5 with 1:1
            // and records 40:5. With the caret already at 1:1 nothing is recorded.
            if (*current != destination) {
                state_.backStack.append(*current);
                keepNewest(state_.backStack);
                // A new opening starts a new path, so the places ahead no longer follow from it.
                state_.forwardStack.clear();
            }
        }
    }
    const QString key = QuelboTextUtil::standardizedPath(fileURL);
    // Removing the old entry first moves a reopened file to the front instead of listing it twice.
    state_.recentFiles.removeIf([&key](const QUrl &url) { return QuelboTextUtil::standardizedPath(url) == key; });
    state_.recentFiles.prepend(QUrl::fromLocalFile(key));
    if (state_.recentFiles.size() > maximumRecentFiles)
        state_.recentFiles.resize(maximumRecentFiles);
    Q_EMIT changed();
    persist();
}

// ---- The navigation palette ---------------------------------------------------------

void QuelboNavigationModel::setPaletteMode(const std::optional<QuelboNavigationPaletteMode> &mode)
{
    state_.paletteMode = mode;
    Q_EMIT changed();
}

// ---- Stored state ---------------------------------------------------------------------

QList<QuelboNavigationLocation> QuelboNavigationModel::storedLocations(const std::optional<QString> &json) const
{
    // Absent text, text that is not a JSON array and a failed decode each give an empty list.
    if (!json)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8());
    if (!document.isArray())
        return {};
    auto decoded = QuelboNavigationLocation::listFromJson(document.array());
    if (!decoded)
        return {};
    QList<QuelboNavigationLocation> kept;
    for (const QuelboNavigationLocation &location : *decoded) {
        // Entries whose file no longer exists under the project are dropped, and the rest keep
        // their order.
        if (QFileInfo::exists(projectURL_.toLocalFile() + u'/' + location.relativePath))
            kept.append(location);
    }
    return kept;
}

void QuelboNavigationModel::restore()
{
    state_.recentFiles.clear();
    for (const QuelboNavigationLocation &location : storedLocations(store_.string(Key::recentFiles))) {
        const QUrl url = fileURL(location.relativePath);
        if (QFileInfo::exists(url.toLocalFile()))
            state_.recentFiles.append(url);
    }
    state_.backStack = storedLocations(store_.string(Key::navigationBack));
    state_.forwardStack = storedLocations(store_.string(Key::navigationForward));
}

void QuelboNavigationModel::persist()
{
    QList<QuelboNavigationLocation> recent;
    // Recent files share the locations' format, which requires a line and a column; 1 and 1 fill
    // them, and restore() reads only the path.
    for (const QUrl &url : std::as_const(state_.recentFiles))
        recent.append({relativePath(url), 1, 1});
    const auto text = [](const QList<QuelboNavigationLocation> &locations) {
        return std::optional(QString::fromUtf8(
            QJsonDocument(QuelboNavigationLocation::listToJson(locations)).toJson(QJsonDocument::Compact)));
    };
    store_.setStrings({{Key::recentFiles, text(recent)},
                       {Key::navigationBack, text(state_.backStack)},
                       {Key::navigationForward, text(state_.forwardStack)}});
}

QString QuelboNavigationModel::relativePath(const QUrl &fileURL) const
{
    // A file outside the project is named by its file name.
    return QuelboProjectContainment::relativePath(fileURL, projectURL_)
        .value_or(QFileInfo(QuelboTextUtil::standardizedPath(fileURL)).fileName());
}

QUrl QuelboNavigationModel::fileURL(const QString &relativePath) const
{
    return QuelboTextUtil::standardizedFileUrl(QUrl::fromLocalFile(projectURL_.toLocalFile() + u'/' + relativePath));
}

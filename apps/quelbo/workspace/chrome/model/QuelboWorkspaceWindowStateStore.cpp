/*
 * Holds one window's layout values in a JSON document in memory, and copies each change to a state
 * file and to the user defaults. The constructor derives the defaults prefix from the project
 * path, looks up the state file and loads it if its content is valid. Reads ask the document first
 * and the defaults second, so values survive through the defaults when there is no usable file.
 * Each public setter changes both places and then calls save, which rewrites the whole file.
 */
#include "QuelboWorkspaceWindowStateStore.h"
#include "QuelboWorkspaceChromeLogging.h"
#include "libs/platform/QuelboStateFile.h"

#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/project/QuelboProjectStorage.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboLog.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutexLocker>

#include <array>
#include <cmath>

namespace {
using Key = QuelboWorkspaceWindowStateStore::Key;

// Indexed by the numeric value of Key, so the names must stay in the enum's order: leftTopTool is
// enumerator 9 and its name is at index 9. These texts are also the names in the file and the
// defaults, so renaming one loses the values stored under it.
constexpr std::array<const char *, 21> kKeyNames = {
    "activeLeftTool", "leftContentVisible", "leftContentWidth", "selectedBottomTool", "bottomCollapsed",
    "bottomHeight", "selectedRightTool", "rightCollapsed", "rightWidth", "leftTopTool",
    "leftBottomTool", "leftBottomVisible", "leftSlotSplit", "resultsSurface", "resultsCollapsed",
    "aiCollapsed", "aiWidth", "recentFiles", "navigationBack", "navigationForward",
    "openTabs",
};

// Cleans the path as text only: "/a/b/" and "/a/./b" both become "/a/b", but a symbolic link and
// its target stay different paths.
std::optional<QString> standardizedPath(const std::optional<QUrl> &projectURL)
{
    if (!projectURL)
        return std::nullopt;
    return QDir::cleanPath(projectURL->isLocalFile() ? projectURL->toLocalFile() : projectURL->path());
}

// True for an empty map. One value of the wrong kind is enough for false, and fromJson then
// rejects the whole document.
bool allValuesAre(const QJsonObject &map, bool (QJsonValue::*test)() const)
{
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QJsonValue value = it.value();
        if (!(value.*test)())
            return false;
    }
    return true;
}

// A stored value of another kind is converted the way the user defaults do:
// numbers count as true when not zero, strings by their word or number.
bool storedBool(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("yes") || text == QLatin1String("true") || text.toDouble() != 0;
    }
    return false;
}

// Text that is no number gives 0: " 12.5 " is read as 12.5 and "wide" as 0.
double storedDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isString())
        return value.toString().trimmed().toDouble();
    return 0;
}

std::optional<QString> resolveStateFile(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    std::optional<QString> instanceID;
    {
        QuelboFolderBookmarks &bookmarks = QuelboFolderBookmarks::shared();
        // Both bookmark lookups run under one lock, so the bookmark cannot change between them for
        // other code that takes this lock. The block ends before the storage folder is asked for,
        // so the lock is not held during that call.
        QMutexLocker locker(&bookmarks.lock());
        const auto bookmarkID = bookmarks.bookmarkID(QUrl::fromLocalFile(*path));
        if (!bookmarkID)
            return std::nullopt;
        instanceID = bookmarks.projectInstanceID(*bookmarkID);
    }
    if (!instanceID)
        return std::nullopt;
    const auto folder = QuelboProjectStorage::workspaceDirectory(*instanceID);
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(QStringLiteral("window-state.json"));
}
} // namespace

std::optional<QuelboWorkspaceWindowStateStore::StateDocument>
QuelboWorkspaceWindowStateStore::StateDocument::fromJson(const QJsonObject &object)
{
    const QJsonValue version = object.value(QStringLiteral("schemaVersion"));
    const QJsonValue booleans = object.value(QStringLiteral("booleans"));
    const QJsonValue numbers = object.value(QStringLiteral("numbers"));
    const QJsonValue strings = object.value(QStringLiteral("strings"));
    // The version must be a whole number before it is cast to an integer: 1.0 passes, 1.5 is
    // rejected.
    if (!version.isDouble() || std::trunc(version.toDouble()) != version.toDouble() || !booleans.isObject()
        || !numbers.isObject() || !strings.isObject())
        return std::nullopt;
    StateDocument document{qint64(version.toDouble()), booleans.toObject(), numbers.toObject(), strings.toObject()};
    if (!allValuesAre(document.booleans, &QJsonValue::isBool) || !allValuesAre(document.numbers, &QJsonValue::isDouble)
        || !allValuesAre(document.strings, &QJsonValue::isString))
        return std::nullopt;
    return document;
}

QJsonObject QuelboWorkspaceWindowStateStore::StateDocument::toJson() const
{
    return {{QStringLiteral("booleans"), booleans},
            {QStringLiteral("numbers"), numbers},
            {QStringLiteral("schemaVersion"), schemaVersion},
            {QStringLiteral("strings"), strings}};
}

QuelboWorkspaceWindowStateStore::QuelboWorkspaceWindowStateStore(const std::optional<QUrl> &projectURL,
                                                                 QuelboSettingsStore &defaults)
    : defaults_(defaults)
    , keyPrefix_(keyPrefix(projectURL))
    , stateFilePath_(resolveStateFile(standardizedPath(projectURL)))
{
    if (!stateFilePath_)
        return;
    const auto bytes = QuelboStateFile::read(*stateFilePath_);
    if (!bytes)
        return;
    // Bytes that are not valid JSON give a null document whose object is empty, so fromJson
    // returns nothing and the state keeps its empty maps and version 1.
    const QJsonDocument json = QJsonDocument::fromJson(*bytes);
    // A newer format is left alone until the first save replaces it.
    if (const auto document = StateDocument::fromJson(json.object()); json.isObject() && document && document->schemaVersion < 2)
        state_ = *document;
}

QString QuelboWorkspaceWindowStateStore::rawValue(Key key) { return QString::fromLatin1(kKeyNames[std::size_t(key)]); }

quint64 QuelboWorkspaceWindowStateStore::fnv1a64(const QByteArray &bytes)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte such as 0xC3 would otherwise be
        // sign-extended and flip the upper bits of the hash too. The multiplication wraps modulo
        // 2^64, as the algorithm expects.
        hash ^= quint8(byte);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The hash is written in lower-case hex without leading zeros. All windows without a project share
// the prefix made from "No Project". Any change to the path cleaning, the hash or this format cuts
// existing defaults off from their project.
QString QuelboWorkspaceWindowStateStore::keyPrefix(const std::optional<QUrl> &projectURL)
{
    const QString path = standardizedPath(projectURL).value_or(QStringLiteral("No Project"));
    return QStringLiteral("Quelbo.Workspace.Window.") + QString::number(fnv1a64(path.toUtf8()), 16) + QLatin1Char('.');
}

// The document has a separate map for each kind of value, but the defaults have one entry per key.
// A key written by setBool and read by doubleValue therefore misses the numbers map and gets the
// defaults' value converted.
std::optional<QJsonValue> QuelboWorkspaceWindowStateStore::stored(const QJsonObject &map, Key key) const
{
    const QString name = rawValue(key);
    if (map.contains(name))
        return map.value(name);
    if (defaults_.contains(keyPrefix_ + name))
        return defaults_.value(keyPrefix_ + name);
    return std::nullopt;
}

bool QuelboWorkspaceWindowStateStore::boolValue(Key key, bool fallback) const
{
    const auto value = stored(state_.booleans, key);
    // The fallback serves only when nothing is stored. A stored text such as "abc" converts to
    // false, even if the fallback is true.
    return value ? storedBool(*value) : fallback;
}

double QuelboWorkspaceWindowStateStore::doubleValue(Key key, double fallback) const
{
    const auto value = stored(state_.numbers, key);
    return value ? storedDouble(*value) : fallback;
}

std::optional<QString> QuelboWorkspaceWindowStateStore::string(Key key) const
{
    const QString name = rawValue(key);
    if (state_.strings.contains(name))
        return state_.strings.value(name).toString();
    // Unlike the Boolean and number reads, this converts nothing: a defaults value that is not a
    // string counts as absent.
    const QJsonValue stored = defaults_.value(keyPrefix_ + name);
    if (stored.isString())
        return stored.toString();
    return std::nullopt;
}

void QuelboWorkspaceWindowStateStore::setBool(bool value, Key key)
{
    state_.booleans.insert(rawValue(key), value);
    defaults_.setValue(keyPrefix_ + rawValue(key), value);
    save();
}

void QuelboWorkspaceWindowStateStore::setDouble(double value, Key key)
{
    state_.numbers.insert(rawValue(key), value);
    defaults_.setValue(keyPrefix_ + rawValue(key), value);
    save();
}

// Changes the document and the defaults but does not write the file, so that setStrings can apply
// many entries before a single save.
void QuelboWorkspaceWindowStateStore::storeString(const std::optional<QString> &value, Key key)
{
    const QString name = rawValue(key);
    if (value) {
        state_.strings.insert(name, *value);
        defaults_.setValue(keyPrefix_ + name, *value);
    } else {
        // Both copies have to go. If only the document's entry were removed, string() would fall
        // through to the defaults and return the old value again.
        state_.strings.remove(name);
        defaults_.remove(keyPrefix_ + name);
    }
}

void QuelboWorkspaceWindowStateStore::setString(const std::optional<QString> &value, Key key)
{
    storeString(value, key);
    save();
}

void QuelboWorkspaceWindowStateStore::setStrings(const QHash<Key, std::optional<QString>> &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        storeString(it.value(), it.key());
    // Runs once for the whole batch, and also when the batch is empty.
    save();
}

void QuelboWorkspaceWindowStateStore::save()
{
    if (!stateFilePath_)
        return;
    // Counted before the write, so an attempt that fails is included; a store without a state file
    // stays at 0.
    ++writeCount_;
    // The window keeps its state in memory; a failed write only loses it for the next start.
    if (const auto written = QuelboStateFile::write(*stateFilePath_, QJsonDocument(state_.toJson()).toJson(QJsonDocument::Indented));
        !written)
        ALog(quelboWorkspaceChromeLog()).error(QStringLiteral("[Window State] ") + *stateFilePath_
                                              + QStringLiteral(" could not be written: ") + written.error());
}

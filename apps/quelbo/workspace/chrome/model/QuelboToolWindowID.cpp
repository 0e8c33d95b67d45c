/*
 * Maps tool window identifiers to their stored strings, titles and symbols, and to and from JSON.
 * One table, built at first use, serves each of these lookups. toJson() writes the raw value and
 * fromJson() accepts just those strings, so what one writes the other reads back.
 */
#include "QuelboToolWindowID.h"

#include "QuelboRawValueTable.h"
#include "apps/quelbo/foundation/QuelboIconName.h"

namespace {
// `value` also gives the lookup templates their enumeration type, through decltype, so one set of
// templates serves tables of different identifiers.
struct Row {
    QuelboToolWindowID value;
    const char *raw;
    const char *title;
    QString symbol;
};
using T = QuelboToolWindowID;
// The position of a row is what finds it, so a new identifier needs its row at the index equal to
// its number, and the array size raised in both places. A `raw` string is what JSON stores:
// changing one makes values stored earlier fail to decode, while a title can change freely.
const std::array<Row, 19> &rows()
{
    static const std::array<Row, 19> table{{
        {T::project, "project", "Project", QuelboIcon("folder")},
        {T::commit, "commit", "Commit", QuelboIcon("arrow.triangle.branch")},
        {T::versionControl, "versionControl", "Version Control", QuelboIcon("clock.arrow.2.circlepath")},
        {T::learn, "learn", "Learn", QuelboIcon("graduationcap")},
        {T::examples, "examples", "Examples", QuelboIcon("curlybraces.square")},
        {T::bookmarks, "bookmarks", "Bookmarks", QuelboIcon("bookmark")},
        {T::search, "search", "Search Workspace", QuelboIcon("magnifyingglass")},
        {T::assistant, "assistant", "AI Assistant", QuelboIcon("wand.and.stars")},
        {T::run, "run", "Run", QuelboIcon("bolt.fill")},
        {T::pythonConsole, "pythonConsole", "Python Console", QuelboIcon("greaterthan.square")},
        {T::debug, "debug", "Debug", QuelboIcon("ant.circle")},
        {T::problems, "problems", "Diagnostics", QuelboIcon("wave.3.right.circle")},
        {T::terminal, "terminal", "Terminal", QuelboIcon("terminal.fill")},
        {T::git, "git", "Git", QuelboIcon("arrow.triangle.branch")},
        {T::services, "services", "Services", QuelboIcon("switch.2")},
        {T::packages, "packages", "Packages", QuelboIcon("shippingbox.fill")},
        {T::database, "database", "Project Environment", QuelboIcon("server.rack")},
        {T::preview, "preview", "Preview", QuelboIcon("rectangle.on.rectangle")},
        {T::structure, "structure", "Code Structure", QuelboIcon("list.bullet.indent")},
    }};
    return table;
}
} // namespace

namespace QuelboToolWindowIDs {

QList<QuelboToolWindowID> allCases() { return QuelboRawValueTable::allCases(rows()); }
QString rawValue(QuelboToolWindowID id) { return QString::fromLatin1(QuelboRawValueTable::row(rows(), id).raw); }
std::optional<QuelboToolWindowID> fromRaw(const QString &raw) { return QuelboRawValueTable::fromRaw(rows(), raw); }
QString title(QuelboToolWindowID id) { return QString::fromUtf8(QuelboRawValueTable::row(rows(), id).title); }
// A symbol doesn't identify a tool window, as T::commit and T::git share one.
QString systemImageName(QuelboToolWindowID id) { return QuelboRawValueTable::row(rows(), id).symbol; }

QJsonValue toJson(QuelboToolWindowID id) { return rawValue(id); }

// Absent, null and numeric values fail the type check, and an unknown string fails the search; the
// caller gets the same error and can't tell them apart.
std::expected<QuelboToolWindowID, QuelboToolWindowDecodeError> fromJson(const QJsonValue &value)
{
    if (!value.isString())
        return std::unexpected(QuelboToolWindowDecodeError::dataCorrupted);
    // The optional must be tested before it is read, since an unknown string leaves it without a
    // value.
    const auto id = fromRaw(value.toString());
    if (!id)
        return std::unexpected(QuelboToolWindowDecodeError::dataCorrupted);
    return *id;
}

} // namespace QuelboToolWindowIDs

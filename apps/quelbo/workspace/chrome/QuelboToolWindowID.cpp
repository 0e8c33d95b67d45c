/*
 * Answers what a tool window is called, how it is stored and which symbol it has, all from one
 * static table. An identifier reaches its row by index, while a raw string is compared with each
 * row in turn. JSON holds the raw string, so decoding is that same search behind a type check, and
 * both ways of failing give one error.
 */
#include "QuelboToolWindowID.h"

#include "QuelboRawValueTable.h"
#include "apps/quelbo/foundation/QuelboIcons.h"

namespace {
// The templates of QuelboRawValueTable use the names `value` and `raw` directly, so those two
// fields can't be renamed here alone.
struct Row {
    QuelboToolWindowID value;
    const char *raw;
    const char *title;
    QString symbol;
};
using T = QuelboToolWindowID;
// Row number N must belong to the enumerator whose number is N, since the lookup indexes without
// comparing. Two rows swapped would give each identifier the other's title and symbol.
const std::array<Row, 19> &rows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls build nothing.
    static const std::array<Row, 19> table{{
        {T::project, "project", "Project", QuelboSymbol("folder")},
        {T::commit, "commit", "Commit", QuelboSymbol("arrow.triangle.branch")},
        {T::versionControl, "versionControl", "Version Control", QuelboSymbol("clock.arrow.2.circlepath")},
        {T::learn, "learn", "Learn", QuelboSymbol("graduationcap")},
        {T::examples, "examples", "Examples", QuelboSymbol("curlybraces.square")},
        {T::bookmarks, "bookmarks", "Bookmarks", QuelboSymbol("bookmark")},
        {T::search, "search", "Search Workspace", QuelboSymbol("magnifyingglass")},
        {T::assistant, "assistant", "AI Assistant", QuelboSymbol("wand.and.stars")},
        {T::run, "run", "Run", QuelboSymbol("bolt.fill")},
        {T::pythonConsole, "pythonConsole", "Python Console", QuelboSymbol("greaterthan.square")},
        {T::debug, "debug", "Debug", QuelboSymbol("ant.circle")},
        {T::problems, "problems", "Diagnostics", QuelboSymbol("wave.3.right.circle")},
        {T::terminal, "terminal", "Terminal", QuelboSymbol("terminal.fill")},
        {T::git, "git", "Git", QuelboSymbol("arrow.triangle.branch")},
        {T::services, "services", "Services", QuelboSymbol("switch.2")},
        {T::packages, "packages", "Packages", QuelboSymbol("shippingbox.fill")},
        {T::database, "database", "Project Environment", QuelboSymbol("server.rack")},
        {T::preview, "preview", "Preview", QuelboSymbol("rectangle.on.rectangle")},
        {T::structure, "structure", "Code Structure", QuelboSymbol("list.bullet.indent")},
    }};
    return table;
}
} // namespace

namespace QuelboToolWindowIDs {

QList<QuelboToolWindowID> allCases() { return QuelboRawValueTable::allCases(rows()); }
QString rawValue(QuelboToolWindowID id) { return QString::fromLatin1(QuelboRawValueTable::row(rows(), id).raw); }
// The match is exact and case-sensitive: "run" finds T::run, while "Run", which is a title, finds
// nothing.
std::optional<QuelboToolWindowID> fromRaw(const QString &raw) { return QuelboRawValueTable::fromRaw(rows(), raw); }
QString title(QuelboToolWindowID id) { return QString::fromUtf8(QuelboRawValueTable::row(rows(), id).title); }
QString systemImageName(QuelboToolWindowID id) { return QuelboRawValueTable::row(rows(), id).symbol; }

QJsonValue toJson(QuelboToolWindowID id) { return rawValue(id); }

std::expected<QuelboToolWindowID, QuelboToolWindowDecodeError> fromJson(const QJsonValue &value)
{
    // Tested first because toString() turns a number or null into an empty string, which would
    // hide the wrong type.
    if (!value.isString())
        return std::unexpected(QuelboToolWindowDecodeError::dataCorrupted);
    const auto id = fromRaw(value.toString());
    if (!id)
        return std::unexpected(QuelboToolWindowDecodeError::dataCorrupted);
    return *id;
}

} // namespace QuelboToolWindowIDs

/*
 * Keeps the raw value, title and symbol of each results surface in one static table and answers
 * lookups from it. A surface is used as an index into the table, and a raw string is searched for
 * row by row.
 */
#include "QuelboResultsSurface.h"

#include "QuelboRawValueTable.h"
#include "apps/quelbo/foundation/QuelboIconName.h"

namespace {
struct Row {
    QuelboResultsSurface value;
    const char *raw;
    const char *title;
    QString symbol;
};
using S = QuelboResultsSurface;
// Rows follow the order of the enumeration: S::coverage is number 3 and finds its row at index 3.
// A new surface needs its row at the same place and a larger array size; a size raised without a
// row leaves an empty one at the end, with a null `raw`.
const std::array<Row, 12> &rows()
{
    static const std::array<Row, 12> table{{
        {S::run, "run", "Run", QuelboIcon("play")},
        {S::debug, "debug", "Debug", QuelboIcon("ant")},
        {S::tests, "tests", "Tests", QuelboIcon("checkmark.diamond")},
        {S::coverage, "coverage", "Coverage", QuelboIcon("shield.lefthalf.filled")},
        {S::profiler, "profiler", "Profiler", QuelboIcon("gauge.with.dots.needle.67percent")},
        {S::terminal, "terminal", "Terminal", QuelboIcon("apple.terminal")},
        {S::console, "console", "Python Console", QuelboIcon("chevron.left.forwardslash.chevron.right")},
        {S::problems, "problems", "Diagnostics", QuelboIcon("exclamationmark.circle")},
        {S::packages, "packages", "Packages", QuelboIcon("shippingbox")},
        {S::services, "services", "Services", QuelboIcon("switch.2")},
        {S::ollama, "ollama", "Ollama", QuelboIcon("cpu")},
        {S::gitLog, "gitLog", "Git Log", QuelboIcon("arrow.triangle.branch")},
    }};
    return table;
}
} // namespace

namespace QuelboResultsSurfaces {

QList<QuelboResultsSurface> allCases() { return QuelboRawValueTable::allCases(rows()); }
// Raw values are read as Latin-1 here and compared as Latin-1 in fromRaw(), so the two agree;
// titles are read as UTF-8 and may hold other characters.
QString rawValue(QuelboResultsSurface surface) { return QString::fromLatin1(QuelboRawValueTable::row(rows(), surface).raw); }
std::optional<QuelboResultsSurface> fromRaw(const QString &raw) { return QuelboRawValueTable::fromRaw(rows(), raw); }
QString title(QuelboResultsSurface surface) { return QString::fromUtf8(QuelboRawValueTable::row(rows(), surface).title); }
QString systemImageName(QuelboResultsSurface surface) { return QuelboRawValueTable::row(rows(), surface).symbol; }

// The terminal and the tests give false, though they may look like running something.
bool isExecutionSurface(QuelboResultsSurface surface)
{
    return surface == S::run || surface == S::debug || surface == S::console;
}

} // namespace QuelboResultsSurfaces

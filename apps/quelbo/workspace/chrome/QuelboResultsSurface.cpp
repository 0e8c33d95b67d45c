/*
 * Answers questions about a results surface from one table, which keeps its raw name, title and
 * symbol in a single row. The lookups hand that table to the QuelboRawValueTable helpers and
 * convert the field they need. The execution test alone bypasses it and compares enum values
 * directly.
 */
#include "QuelboResultsSurface.h"

#include "QuelboRawValueTable.h"
#include "apps/quelbo/foundation/QuelboIcons.h"

namespace {
struct Row {
    QuelboResultsSurface value;
    const char *raw;
    const char *title;
    QString symbol;
};
using S = QuelboResultsSurface;
// Built on the first call and then kept, so the QString symbols are not constructed during static
// initialization. The size is fixed at 12: a thirteenth row would not compile, while removing a
// row without lowering the size would leave a zeroed entry with null text pointers.
const std::array<Row, 12> &rows()
{
    static const std::array<Row, 12> table{{
        {S::run, "run", "Run", QuelboSymbol("play")},
        {S::debug, "debug", "Debug", QuelboSymbol("ant")},
        {S::tests, "tests", "Tests", QuelboSymbol("checkmark.diamond")},
        {S::coverage, "coverage", "Coverage", QuelboSymbol("shield.lefthalf.filled")},
        {S::profiler, "profiler", "Profiler", QuelboSymbol("gauge.with.dots.needle.67percent")},
        {S::terminal, "terminal", "Terminal", QuelboSymbol("apple.terminal")},
        {S::console, "console", "Python Console", QuelboSymbol("chevron.left.forwardslash.chevron.right")},
        {S::problems, "problems", "Diagnostics", QuelboSymbol("exclamationmark.circle")},
        {S::packages, "packages", "Packages", QuelboSymbol("shippingbox")},
        {S::services, "services", "Services", QuelboSymbol("switch.2")},
        {S::ollama, "ollama", "Ollama", QuelboSymbol("cpu")},
        {S::gitLog, "gitLog", "Git Log", QuelboSymbol("arrow.triangle.branch")},
    }};
    return table;
}
} // namespace

namespace QuelboResultsSurfaces {

QList<QuelboResultsSurface> allCases() { return QuelboRawValueTable::allCases(rows()); }
QString rawValue(QuelboResultsSurface surface) { return QString::fromLatin1(QuelboRawValueTable::row(rows(), surface).raw); }
std::optional<QuelboResultsSurface> fromRaw(const QString &raw) { return QuelboRawValueTable::fromRaw(rows(), raw); }
QString title(QuelboResultsSurface surface) { return QString::fromUtf8(QuelboRawValueTable::row(rows(), surface).title); }
QString systemImageName(QuelboResultsSurface surface) { return QuelboRawValueTable::row(rows(), surface).symbol; }

// A surface not named here, such as tests or terminal, answers false.
bool isExecutionSurface(QuelboResultsSurface surface)
{
    return surface == S::run || surface == S::debug || surface == S::console;
}

} // namespace QuelboResultsSurfaces

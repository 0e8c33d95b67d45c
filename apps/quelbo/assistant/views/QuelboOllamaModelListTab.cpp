/*
 * Maps the two list tabs to their text and back through one constant table; the surface also uses
 * that text as the tab titles, so editing a string here changes what the user reads.
 */
#include "QuelboOllamaModelListTab.h"

#include "apps/quelbo/workspace/chrome/QuelboRawValueTable.h"

#include <array>

namespace {
struct Row {
    QuelboOllamaModelListTab value;
    const char *raw;
};
constexpr std::array<Row, 2> rows{{
    {QuelboOllamaModelListTab::installed, "Installed"},
    {QuelboOllamaModelListTab::available, "Available"},
}};
} // namespace

QList<QuelboOllamaModelListTab> QuelboOllamaModelListTabs::allCases() { return QuelboRawValueTable::allCases(rows); }

QString QuelboOllamaModelListTabs::rawValue(QuelboOllamaModelListTab tab)
{
    return QString::fromLatin1(QuelboRawValueTable::row(rows, tab).raw);
}

std::optional<QuelboOllamaModelListTab> QuelboOllamaModelListTabs::fromRaw(const QString &raw)
{
    return QuelboRawValueTable::fromRaw(rows, raw);
}

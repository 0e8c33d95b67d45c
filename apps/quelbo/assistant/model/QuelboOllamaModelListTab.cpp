/*
 * Maps the two tabs to their texts and back; fromRaw() compares against rawValue() of each case,
 * so a text must match exactly, letter case included, and an unknown one gives none.
 */
#include "QuelboOllamaModelListTab.h"

QList<QuelboOllamaModelListTab> QuelboOllamaModelListTabs::allCases()
{
    return {QuelboOllamaModelListTab::installed, QuelboOllamaModelListTab::available};
}

QString QuelboOllamaModelListTabs::rawValue(QuelboOllamaModelListTab tab)
{
    switch (tab) {
    case QuelboOllamaModelListTab::installed:
        return QStringLiteral("Installed");
    case QuelboOllamaModelListTab::available:
        return QStringLiteral("Available");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<QuelboOllamaModelListTab> QuelboOllamaModelListTabs::fromRaw(const QString &raw)
{
    for (const QuelboOllamaModelListTab tab : allCases())
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

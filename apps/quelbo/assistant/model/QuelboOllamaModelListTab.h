#pragma once

#include <QList>
#include <QString>

#include <optional>

// The two lists of the Ollama model manager, in tab-bar order.
enum class QuelboOllamaModelListTab { installed, available };

namespace QuelboOllamaModelListTabs {
QList<QuelboOllamaModelListTab> allCases();
// "Installed" and "Available": also the tab titles.
QString rawValue(QuelboOllamaModelListTab tab);
std::optional<QuelboOllamaModelListTab> fromRaw(const QString &raw);
} // namespace QuelboOllamaModelListTabs

inline size_t qHash(QuelboOllamaModelListTab tab, size_t seed = 0) { return qHash(int(tab), seed); }

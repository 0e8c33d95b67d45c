#pragma once

#include <QString>

class QHBoxLayout;
class QWidget;
struct QuelboChromeColors;

// The head of the window's sheets and dialogs: a gold symbol beside a title
// and a dimmed line under it.
namespace QuelboDialogHeader {

// The symbol's side in points.
inline constexpr int symbolSize = 28;

QHBoxLayout *make(QWidget *owner, const char *symbol, const QString &title, const QString &subtitle, const QuelboChromeColors &ink);

} // namespace QuelboDialogHeader

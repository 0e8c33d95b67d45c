#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What a user would find unreadable in a window as it is laid out now:
// a text wider than its control (cut with no ellipsis, or elided with no
// tooltip), a wrapped text taller than its control or broken inside a word,
// a list that shows fewer than three of its rows, a control outside its
// window. Each fault names the control by its class, object name and text.
namespace ViewChecks {

QStringList faults(const QWidget &window);

// Where each top-level window lies beyond the screen's available area.
QStringList offScreen(const QList<QWidget *> &windows);

} // namespace ViewChecks

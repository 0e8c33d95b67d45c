#pragma once

#include <QString>

class QWidget;

// A confirmation of a destructive action, with Cancel as the answer to
// Return and Escape; true when the user chose the action.
bool quelboConfirmDestructiveAction(QWidget *parent, const QString &title, const QString &message, const QString &action);

// A small busy indicator for a row.
QWidget *quelboSmallBusyIndicator(QWidget *parent);

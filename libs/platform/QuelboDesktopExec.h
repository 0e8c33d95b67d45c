#pragma once

#include <QString>

// The Exec line of a desktop entry file (the application's own entry and its
// autostart entry).
namespace QuelboDesktopExec {

// One argument as the Exec value holds it: double quotes around it with the
// quote, backtick, dollar and backslash escaped inside them, then the
// backslashes escaped again as in every string value of an entry, and %
// doubled (field codes start with it). A literal "$" ends up as "\\$" and a
// backslash as four of them, as the desktop entry rules ask.
QString argument(const QString &argument);

} // namespace QuelboDesktopExec

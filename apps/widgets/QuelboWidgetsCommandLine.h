#pragma once

#include "apps/widgets/QuelboWidgetView.h"

#include <QString>
#include <QStringList>

#include <optional>

// The command line of quelbo-widgets.
struct QuelboWidgetsCommandLine {
    QuelboWidgetFamily family = QuelboWidgetFamily::medium;
    // Kept below other windows, as desktop widgets are; or normal windows.
    bool below = true;
    bool help = false;
    QString error;

    // The arguments after the program's name.
    static QuelboWidgetsCommandLine parse(const QStringList &arguments);
    static QString helpText();
};

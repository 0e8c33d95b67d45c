#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// Points the home and XDG folders at the temporary folder and shows the
// windows off screen unless a display was asked for; before QApplication.
inline void useBenchHome(const QTemporaryDir &home)
{
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

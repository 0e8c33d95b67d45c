#pragma once

#include <QString>
#include <QUrl>

// The symbol of a file in the find results and the problems list, by its extension.
QString fileSymbolName(const QUrl &fileURL);

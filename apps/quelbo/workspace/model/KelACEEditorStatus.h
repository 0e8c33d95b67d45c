#pragma once

#include <QString>

// The caret and indentation status the active editor reports.
struct KelACEEditorStatus {
    qint64 line = 1;
    qint64 column = 1;
    QString lineEnding = QStringLiteral("LF");
    bool usesSpaces = true;
    qint64 tabSize = 4;

    bool operator==(const KelACEEditorStatus &) const = default;
};

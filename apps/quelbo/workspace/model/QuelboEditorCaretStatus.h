#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The caret and indentation status the active editor reports.
struct QuelboEditorCaretStatus {
    qint64 line = 1;
    qint64 column = 1;
    QString lineEnding = QStringLiteral("LF");
    bool usesSpaces = true;
    qint64 tabSize = 4;

    // The page's report: all five keys with their exact JSON types (whole
    // numbers, a text, a boolean); anything else is no status. Other keys
    // are ignored.
    static std::optional<QuelboEditorCaretStatus> fromJson(const QJsonObject &object);

    bool operator==(const QuelboEditorCaretStatus &) const = default;
};

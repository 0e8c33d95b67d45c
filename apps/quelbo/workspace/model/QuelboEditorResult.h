#pragma once

#include <QFuture>
#include <QString>

#include <expected>
#include <optional>

// Why an editor operation did not give its result: the bridge's own refusal
// (no editor of the active kind) or the editor's error, by its description.
struct QuelboEditorError {
    enum class BridgeError { editorUnavailable };

    std::optional<BridgeError> bridgeError;
    QString description;

    static QuelboEditorError editorUnavailable();
    static QuelboEditorError failed(const QString &description) { return {std::nullopt, description}; }
    static QString errorDescription(BridgeError error);

    bool operator==(const QuelboEditorError &) const = default;
};

template <class T>
using QuelboEditorResult = std::expected<T, QuelboEditorError>;

// A selection in UTF-16 units of the document.
struct QuelboEditorSelection {
    qint64 location = 0;
    qint64 length = 0;
    bool operator==(const QuelboEditorSelection &) const = default;
};

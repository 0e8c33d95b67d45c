#pragma once

#include "apps/quelbo/editor/core/QuelboEditEngine.h"
#include "libs/helper_protocol/QuelboHelperLanguageTypes.h"
#include "apps/quelbo/workspace/model/QuelboProjectReplace.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>

// Rename Symbol as both editors make it: the language server finds the
// symbol's references, and this turns them into edits of the texts they
// stand in. Every edit is worked out before anything changes; a reference
// outside the project, a file that cannot be read, or a place that no longer
// holds the old name stops the rename with nothing changed. The editor then
// writes the files through `files` (all or none) and, only after that, edits
// its open documents, each as one undo step.
class QuelboRenamePlan {
public:
    using Definition = QuelboHelperWire::LanguageDefinition;

    struct Input {
        QString symbol;
        QString newName;
        QUrl projectURL;
        // The document on screen: its text is edited, its file not written.
        QUrl shownURL;
        QString shownText;
        bool shownReadOnly = false;
        // The text an open file's kept editing session holds, by the file's
        // standardized path; none for a file that has none.
        std::function<std::optional<QString>(const QString &key)> keptText;
    };

    // The edits of the shown document, when it holds references.
    std::optional<QList<QuelboUndoEdit>> shownEdits;
    // The edits of each kept session, by the file's standardized path.
    QList<std::pair<QString, QList<QuelboUndoEdit>>> keptEdits;
    // The files written on disk (every referenced file but the shown one).
    QuelboProjectReplace::Plan files;
    qint64 count = 0;
    qsizetype fileCount = 0;

    // The plan, or the message that says why nothing was renamed.
    static std::expected<QuelboRenamePlan, QString> make(const Input &input, const QList<Definition> &references);
    // What the editor reports once the rename is made.
    QString summary(const QString &newName) const;
    // The references in one text as edits of it, in order; none when one
    // does not stand on `symbol` in this text.
    static std::optional<QList<QuelboUndoEdit>> editsOf(const QString &text, const QList<Definition> &references,
                                                         const QString &symbol, const QString &newName);
    // The key a file goes by in the plan (its standardized path).
    static QString key(const QUrl &url);
    // A name a rename takes: a Python identifier in ASCII.
    static bool isSymbolName(const QString &name);
};

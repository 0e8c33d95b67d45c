/*
 * Narrows a project's diagnostics to those of one file and carries them to and from JSON, along
 * with an optional note. Decoding fails on a missing list or on one bad entry, while the note may
 * be absent.
 */
#include "QuelboAceDiagnosticsPayload.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QJsonArray>

QJsonObject QuelboAceDiagnosticsPayload::toJson() const
{
    QJsonArray list;
    for (const QuelboProjectDiagnostic &diagnostic : diagnostics)
        list.append(diagnostic.toJson());
    QJsonObject object{{QStringLiteral("diagnostics"), list}};
    if (checkingNote)
        object.insert(QStringLiteral("checkingNote"), *checkingNote);
    return object;
}

std::expected<QuelboAceDiagnosticsPayload, QString> QuelboAceDiagnosticsPayload::fromJson(const QJsonObject &object)
{
    const QJsonValue list = object.value(QStringLiteral("diagnostics"));
    if (!list.isArray())
        return std::unexpected(QStringLiteral("missing \"diagnostics\""));
    QuelboAceDiagnosticsPayload payload;
    for (const QJsonValue &element : list.toArray()) {
        auto diagnostic = QuelboProjectDiagnostic::fromJson(element.toObject());
        if (!diagnostic || !element.isObject())
            return std::unexpected(QStringLiteral("a diagnostic does not decode"));
        payload.diagnostics.append(*diagnostic);
    }
    // A note that is absent or not text leaves checkingNote unset instead of failing, which
    // matches toJson() leaving the key out.
    if (const QJsonValue note = object.value(QStringLiteral("checkingNote")); note.isString())
        payload.checkingNote = note.toString();
    return payload;
}

QuelboAceDiagnosticsPayload QuelboAceDiagnosticsPayload::forFile(const QList<QuelboProjectDiagnostic> &all, const QUrl &file,
                                                                 const QUrl &project)
{
    const QString key = QuelboTextUtil::standardizedPath(file);
    QuelboAceDiagnosticsPayload payload;
    for (const QuelboProjectDiagnostic &diagnostic : all) {
        // The diagnostic's own path is tried first, and its relative path counts only when that
        // does not match and the project is a local folder. With project /work/app and relative
        // path src/main.py, the second try compares /work/app/src/main.py with the file.
        bool belongs = QuelboTextUtil::standardizedPath(QUrl::fromLocalFile(diagnostic.filePath)) == key;
        if (!belongs && diagnostic.relativePath && project.isLocalFile())
            belongs = QuelboTextUtil::standardizedPath(QUrl::fromLocalFile(project.toLocalFile() + u'/' + *diagnostic.relativePath)) == key;
        if (!belongs)
            continue;
        // Changed on a copy, since the caller's list holds the project's own entries.
        QuelboProjectDiagnostic mine = diagnostic;
        mine.filePath = file.path();
        payload.diagnostics.append(mine);
    }
    return payload;
}

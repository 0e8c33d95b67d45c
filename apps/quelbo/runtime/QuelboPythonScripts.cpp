/*
 * Loads Python source files from the application's resources and joins them with a final call into
 * one script. source() caches each file under a mutex, and withCall() appends the request as
 * base64 text for the called function to decode.
 */
#include "QuelboPythonScripts.h"

#include "libs/platform/QuelboResources.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/runtime/QuelboRuntimeLogging.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace QuelboPythonScripts {

std::expected<QString, QString> source(const QString &fileName)
{
    // Asked for from the main thread and from tool threads alike.
    static std::mutex lock;
    static QHash<QString, std::expected<QString, QString>> sources;
    // Held over the read as well, so two threads asking for one file read it once.
    std::lock_guard guard(lock);
    if (const auto found = sources.constFind(fileName); found != sources.cend())
        return *found;
    const QString path = QuelboResources::path(QStringLiteral("python/") + fileName);
    QFile file(path);
    std::expected<QString, QString> text;
    if (file.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(file.readAll());
    } else {
        text = std::unexpected(QStringLiteral("Quelbo's Python file %1 could not be read: %2").arg(path, file.errorString()));
        ALog(quelboRuntimeLog()).log(text.error(), QuelboLogLevel::error);
    }
    // A failure is cached too: a file that becomes readable later is not tried again.
    sources.insert(fileName, text);
    return text;
}

std::expected<QString, QString> withCall(const QStringList &fileNames, const QString &function, const QJsonObject &request,
                                         const QString &moreArguments)
{
    QString script;
    for (const QString &fileName : fileNames) {
        const auto text = source(fileName);
        if (!text)
            return std::unexpected(text.error());
        // The newline keeps a file without a final one from running into the next.
        script += *text + u'\n';
    }
    // Base64 has no quotes or backslashes, so the request fits into a Python string literal
    // unescaped. An empty request gives function('e30=').
    const QByteArray encoded = QJsonDocument(request).toJson(QJsonDocument::Compact).toBase64();
    return script + function + QStringLiteral("('") + QString::fromLatin1(encoded) + u'\'' + moreArguments
        + QStringLiteral(")\n");
}

} // namespace QuelboPythonScripts

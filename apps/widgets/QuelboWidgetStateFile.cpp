#include "QuelboWidgetStateFile.h"

#include "libs/platform/QuelboStateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimeZone>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(widgetStateLog, "widget-state")

const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

} // namespace

std::optional<QString> QuelboWidgetStateFile::location()
{
    // The application's data folder is named after it, whatever this
    // program is called.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return std::nullopt;
    return QDir(data).filePath(QStringLiteral("Quelbo/widget-state.json"));
}

std::optional<QuelboWidgetStateFile> QuelboWidgetStateFile::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue name = document.object().value(QStringLiteral("projectName"));
    const QJsonValue date = document.object().value(QStringLiteral("updatedAt"));
    if (!name.isString() || !date.isDouble())
        return std::nullopt;
    // Any number is accepted; one beyond what a date holds becomes an
    // invalid date, which nothing shown depends on.
    const double milliseconds = date.toDouble() * 1000.0;
    const bool representable = std::isfinite(milliseconds) && std::fabs(milliseconds) < 1e17;
    return QuelboWidgetStateFile{name.toString(),
                                 representable ? referenceDate().addMSecs(qint64(std::llround(milliseconds))) : QDateTime()};
}

QuelboWidgetStateReading QuelboWidgetStateFile::read(const std::optional<QString> &path)
{
    if (!path) {
        qCInfo(widgetStateLog, "read_unavailable");
        return {Outcome::unavailable, std::nullopt};
    }
    // Until Quelbo writes it in its own place, the record earlier versions
    // wrote into a nested folder beside it (named on disk as they named it)
    // is the one there is.
    const QFileInfo file(*path);
    const QString earlier = file.dir().filePath(QStringLiteral("iCloud/Documents/") + file.fileName());
    const auto bytes = QuelboStateFile::read(!file.exists() && QFileInfo::exists(earlier) ? earlier : *path);
    if (!bytes) {
        qCInfo(widgetStateLog, "read_unavailable");
        return {Outcome::unavailable, std::nullopt};
    }
    auto record = decode(*bytes);
    if (!record) {
        qCWarning(widgetStateLog, "read_failed");
        return {Outcome::failed, std::nullopt};
    }
    qCInfo(widgetStateLog, "read_succeeded");
    return {Outcome::succeeded, std::move(record)};
}

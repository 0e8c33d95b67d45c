#include "QuelboDesktopWidgetState.h"

#include "libs/platform/QuelboStateFile.h"
#include "libs/utilities/QuelboLog.h"
#include "apps/quelbo/shell/QuelboShellLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThreadPool>


namespace {

const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

void write(const QuelboWidgetCloudState &state)
{
    const auto file = QuelboDesktopWidgetState::stateFileURL();
    if (!file) {
        ALog(quelboShellLog()).base(QStringLiteral("[widget-state] container_unavailable"));
        return;
    }
    if (!QDir().mkpath(QFileInfo(*file).absolutePath()) || !QuelboStateFile::write(*file, state.encoded())) {
        ALog(quelboShellLog()).error(QStringLiteral("[widget-state] write_failed"));
        return;
    }
    // Earlier versions wrote into a nested folder beside it (its name on disk
    // is kept as they spelt it); once the record stands in its own place the
    // old copy and its empty folders go.
    QDir folder(QFileInfo(*file).absolutePath());
    if (QFile::remove(folder.filePath(QStringLiteral("iCloud/Documents/widget-state.json")))) {
        folder.rmdir(QStringLiteral("iCloud/Documents"));
        folder.rmdir(QStringLiteral("iCloud"));
    }
    // The widgets program watches the file; there is no timeline to reload.
}

} // namespace

QByteArray QuelboWidgetCloudState::encoded() const
{
    const double seconds = double(referenceDate().msecsTo(updatedAt)) / 1000.0;
    const QJsonObject object{{QStringLiteral("projectName"), projectName}, {QStringLiteral("updatedAt"), seconds}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QuelboWidgetCloudState> QuelboWidgetCloudState::decode(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue name = document.object().value(QStringLiteral("projectName"));
    const QJsonValue date = document.object().value(QStringLiteral("updatedAt"));
    if (!name.isString() || !date.isDouble())
        return std::nullopt;
    return QuelboWidgetCloudState{name.toString(), referenceDate().addMSecs(qint64(std::llround(date.toDouble() * 1000.0)))};
}

std::optional<QString> QuelboDesktopWidgetState::stateFileURL()
{
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (support.isEmpty())
        return std::nullopt;
    return QDir(support).filePath(QStringLiteral("widget-state.json"));
}

QuelboDesktopWidgetState::QuelboDesktopWidgetState() : writer_(std::make_unique<QThreadPool>())
{
    // One thread: writes keep their order.
    writer_->setMaxThreadCount(1);
}

// The pool's destruction waits for the writes still queued.
QuelboDesktopWidgetState::~QuelboDesktopWidgetState() = default;

void QuelboDesktopWidgetState::publish(const QString &projectName)
{
    const QuelboWidgetCloudState state{projectName, QDateTime::currentDateTimeUtc()};
    writer_->start([state] { write(state); });
}

void QuelboDesktopWidgetState::waitForWrites() { writer_->waitForDone(); }

/*
 * Builds the feedback form's link from the form settings, the application's version data and the
 * machine's model. The settings start from build macros and can be replaced at run time; they live
 * in one shared object, and each access takes its lock. The model comes from a file, with uname as
 * the fallback.
 */
#include "QuelboFeedbackFormLink.h"

#include "libs/utilities/QuelboAppInfo.h"

#include <QFile>
#include <QMutex>
#include <QUrlQuery>

#include <sys/utsname.h>

#ifndef QUELBO_FEEDBACK_FORM_HOST
#define QUELBO_FEEDBACK_FORM_HOST ""
#endif
#ifndef QUELBO_FEEDBACK_FORM_ID
#define QUELBO_FEEDBACK_FORM_ID ""
#endif

namespace {

struct FormSettings {
    // Guards the three strings below; readers copy a string out under it and work on the copy.
    QMutex lock;
    QString host = QStringLiteral(QUELBO_FEEDBACK_FORM_HOST);
    QString identifier = QStringLiteral(QUELBO_FEEDBACK_FORM_ID);
    QString productNamePath = QStringLiteral("/sys/class/dmi/id/product_name");
};

FormSettings &settings()
{
    // Created on first use and never deleted, so a call made while static objects are being
    // destroyed still finds it.
    static FormSettings *s = new FormSettings;
    return *s;
}

} // namespace

std::optional<QString> QuelboFeedbackFormLink::getMacModel()
{
    QString path;
    {
        // The inner scope releases the lock before the file is read, so slow input does not hold
        // up other users of the settings.
        QMutexLocker locker(&settings().lock);
        path = settings().productNamePath;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // At most 4096 bytes are taken, and the value ends at the first zero byte, which trimmed()
        // would leave in the text.
        QByteArray bytes = file.read(4096);
        if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
            bytes.truncate(zero);
        const QString model = QString::fromUtf8(bytes).trimmed();
        if (!model.isEmpty())
            return model;
    }
    // Reached when the file cannot be opened or holds nothing but white space.
    const QString machine = getiOSDeviceModel();
    return machine.isEmpty() ? std::nullopt : std::optional(machine);
}

QString QuelboFeedbackFormLink::getiOSDeviceModel()
{
    struct utsname info{};
    // A failure gives an empty string, which getMacModel() turns into no model.
    if (uname(&info) != 0)
        return {};
    return QString::fromUtf8(info.machine);
}

std::optional<QUrl> QuelboFeedbackFormLink::feedbackUrl() { return feedbackUrl(QuelboAppInfo::main(), getMacModel()); }

std::optional<QUrl> QuelboFeedbackFormLink::feedbackUrl(const QuelboAppInfo &bundle, const std::optional<QString> &model)
{
    const QString host = formHost();
    const QString identifier = formIdentifier();
    if (host.isEmpty() || identifier.isEmpty())
        return std::nullopt;
    // An absent version, build or model leaves its place empty and the punctuation stays: "App -
    // V:1.2 (B:) - " has neither build nor model.
    const QString value = bundle.appName() + QStringLiteral(" - V:") + bundle.releaseVersionNumber().value_or(QString())
        + QStringLiteral(" (B:") + bundle.buildVersionNumber().value_or(QString()) + QStringLiteral(") - ")
        + model.value_or(QString());
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QLatin1Char('/') + identifier);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("appName"), value);
    url.setQuery(query);
    // A host that QUrl rejects leaves the URL invalid, so the caller gets no link.
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString QuelboFeedbackFormLink::formHost()
{
    QMutexLocker locker(&settings().lock);
    return settings().host;
}

QString QuelboFeedbackFormLink::formIdentifier()
{
    QMutexLocker locker(&settings().lock);
    return settings().identifier;
}

void QuelboFeedbackFormLink::setForm(const QString &host, const QString &identifier)
{
    // One lock covers both assignments, so no reader sees the strings while they are being
    // changed.
    QMutexLocker locker(&settings().lock);
    settings().host = host;
    settings().identifier = identifier;
}

void QuelboFeedbackFormLink::setProductNamePath(const QString &path)
{
    QMutexLocker locker(&settings().lock);
    settings().productNamePath = path;
}

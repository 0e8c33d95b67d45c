#include "QuelboAssistantCredentialChanges.h"

#include <QCoreApplication>
#include <QThread>

QuelboAssistantCredentialChanges &QuelboAssistantCredentialChanges::instance()
{
    static QuelboAssistantCredentialChanges *changes = [] {
        auto *made = new QuelboAssistantCredentialChanges;
        // Its listeners are on the main thread, whoever asks first.
        if (QCoreApplication *application = QCoreApplication::instance())
            made->moveToThread(application->thread());
        return made;
    }();
    return *changes;
}

void QuelboAssistantCredentialChanges::announce(const QString &service, QuelboAssistantProviderID provider)
{
    // Always after the change's own caller has heard of it.
    QMetaObject::invokeMethod(
        this, [this, service, provider] { Q_EMIT apiKeyChanged(service, provider); }, Qt::QueuedConnection);
}

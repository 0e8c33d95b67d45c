#pragma once

#include "QuelboAssistantProviderID.h"

#include <QObject>
#include <QString>

// Says to the whole process that a provider's API key was saved, replaced or
// removed, so every assistant that shows that provider asks it again at once
// instead of holding on to what the old key got (a rejection, "no key").
// The credential store announces every change it makes; the signal comes on
// the main thread.
class QuelboAssistantCredentialChanges : public QObject {
    Q_OBJECT
public:
    static QuelboAssistantCredentialChanges &instance();

    // From any thread.
    void announce(const QString &service, QuelboAssistantProviderID provider);

Q_SIGNALS:
    // `service` is the credential store's service the key is kept under.
    void apiKeyChanged(const QString &service, QuelboAssistantProviderID provider);

private:
    QuelboAssistantCredentialChanges() = default;
};

#include "QuelboAssistantSecretNames.h"

#include <QSet>

namespace {

const QSet<QString> &secretFileNames()
{
    static const QSet<QString> names{
        QStringLiteral(".env"),   QStringLiteral(".envrc"),  QStringLiteral(".netrc"),
        QStringLiteral(".npmrc"), QStringLiteral(".pypirc"),
        // Private SSH keys carry no extension.
        QStringLiteral("id_rsa"), QStringLiteral("id_dsa"),  QStringLiteral("id_ecdsa"),
        QStringLiteral("id_ed25519"),
    };
    return names;
}

const QSet<QString> &secretExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("pem"), QStringLiteral("key"), QStringLiteral("p12"),
                                          QStringLiteral("pfx"), QStringLiteral("jks"), QStringLiteral("keystore"),
                                          QStringLiteral("mobileprovision")};
    return extensions;
}

} // namespace

bool isAssistantSecretFileName(const QString &fileName)
{
    const QString name = fileName.toLower();
    if (secretFileNames().contains(name) || name.startsWith(QLatin1String(".env.")))
        return true;
    // A leading dot alone does not start an extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && secretExtensions().contains(name.mid(dot + 1));
}

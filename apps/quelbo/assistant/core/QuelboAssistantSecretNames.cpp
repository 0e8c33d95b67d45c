#include "QuelboAssistantSecretNames.h"

#include <QSet>

namespace {

const QSet<QString> &secretFileNames()
{
    static const QSet<QString> names{
        QStringLiteral(".env"),    QStringLiteral(".envrc"),    QStringLiteral(".netrc"),
        QStringLiteral(".npmrc"),  QStringLiteral(".pypirc"),   QStringLiteral(".pgpass"),
        QStringLiteral(".git-credentials"), QStringLiteral(".htpasswd"),
        // Private SSH keys carry no extension.
        QStringLiteral("id_rsa"),  QStringLiteral("id_dsa"),    QStringLiteral("id_ecdsa"),
        QStringLiteral("id_ed25519"),
    };
    return names;
}

// Names that hold secrets whatever their format: secrets.toml, .secrets.yaml,
// credentials.json, secret.env.
const QSet<QString> &secretStems()
{
    static const QSet<QString> stems{QStringLiteral("secret"), QStringLiteral("secrets"), QStringLiteral("credentials")};
    return stems;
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
    if (secretFileNames().contains(name))
        return true;
    // Environment files by any name: .env.production, config.env, config.env.local.
    if (name.startsWith(QLatin1String(".env.")) || name.endsWith(QLatin1String(".env")) ||
        name.contains(QLatin1String(".env.")))
        return true;
    // The stem is what comes before the first dot, a leading dot aside.
    const QString bare = name.startsWith(QLatin1Char('.')) ? name.mid(1) : name;
    if (secretStems().contains(bare.section(QLatin1Char('.'), 0, 0)))
        return true;
    // A leading dot alone does not start an extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && secretExtensions().contains(name.mid(dot + 1));
}

#include "StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperCloudClient.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using Code = QuelboExternalHelperErrorCode;

void writeFile(const QString &path, const QByteArray &text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A profile in the config file only, one in the credentials file only, one
// in both, and a section of the config file that is not a profile.
const QByteArray awsConfig = "[default]\nregion = eu-west-1\n\n[profile dev]\nregion = offline-test-1\n\n"
                             "[sso-session corp]\nsso_region = eu-west-1\n";
const QByteArray awsCredentials = "[default]\naws_access_key_id = AKIAIOSFODNN7EXAMPLE\n"
                                  "aws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY\n\n"
                                  "[dev]\naws_access_key_id = AKIAIOSFODNN7EXAMPLE\n"
                                  "aws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY\n\n"
                                  "[ci]\naws_access_key_id = AKIAIOSFODNN7EXAMPLE\n"
                                  "aws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY\n";

// The Helper with the cloud tools of this machine (or the given folder) on its PATH.
class HelperCloudCliTest : public ::testing::Test {
protected:
    void start(const QString &path, const QMap<QString, QString> &extra = {})
    {
        QMap<QString, QString> variables = extra;
        variables.insert(QStringLiteral("PATH"), path);
        ASSERT_TRUE(helper.startWith(variables));
    }
    QString homeFile(const QString &relative) const { return helper.home.path() + u'/' + relative; }

    StandInHelper helper;
};

} // namespace

// Debian's AWS CLI (v2) lists the profiles itself; a profile whose region's
// endpoint cannot be reached is offline, not signed out, in the CLI's words.
TEST_F(HelperCloudCliTest, TheAwsCliListsTheProfilesAndAnUnreachableEndpointIsAFailure)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/aws")).isExecutable())
        GTEST_SKIP() << "Debian's awscli is not installed";
    writeFile(homeFile(QStringLiteral(".aws/config")), awsConfig);
    writeFile(homeFile(QStringLiteral(".aws/credentials")), awsCredentials);
    // One attempt, so the CLI does not retry the connection it cannot make.
    start(QStringLiteral("/usr/bin:/bin"),
          {{QStringLiteral("AWS_MAX_ATTEMPTS"), QStringLiteral("1")}, {QStringLiteral("AWS_EC2_METADATA_DISABLED"), QStringLiteral("true")}});

    auto status = helper.client().clouds().awsStatus(QStringLiteral("dev"), std::nullopt);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().code, Code::awsFailed);
    EXPECT_TRUE(status.error().message.contains(QStringLiteral("Could not connect to the endpoint URL")))
        << status.error().message.toStdString();

    // Without credentials for the profile: signed out, and the profiles are all there.
    writeFile(homeFile(QStringLiteral(".aws/credentials")), "");
    auto signedOut = helper.client().clouds().awsStatus(QStringLiteral("dev"), std::nullopt);
    ASSERT_TRUE(signedOut.has_value()) << signedOut.error().message.toStdString();
    EXPECT_TRUE(signedOut->installed);
    EXPECT_FALSE(signedOut->accountID);
    EXPECT_EQ(signedOut->activeProfile, QStringLiteral("dev"));
    EXPECT_EQ(signedOut->profiles, (QList<QString>{QStringLiteral("default"), QStringLiteral("dev")}));
}

// A CLI without "configure list-profiles" (the first major version): the
// profiles come from its own files, where its variables say they are.
TEST_F(HelperCloudCliTest, WithoutListProfilesTheProfilesAreReadFromTheCliFiles)
{
    QTemporaryDir tools;
    writeFile(tools.filePath(QStringLiteral("aws")), R"(#!/bin/sh
case "$*" in
"--version") echo "aws-cli/1.45.0 Python/3.11.2 Linux/6.1.0 botocore/1.37.0" ;;
"sts get-caller-identity --output json")
  printf '\nUnable to locate credentials. You can configure credentials by running "aws configure".\n' >&2; exit 255 ;;
*) printf 'usage: aws [options] <command> <subcommand> [<subcommand> ...] [parameters]\naws: error: argument operation: Invalid choice\n' >&2; exit 252 ;;
esac
)", true);
    struct Case {
        const char *name;
        QString config;      // where the files are written
        QString credentials;
        QMap<QString, QString> variables;
        QList<QString> profiles;
    };
    const QString elsewhere = helper.home.path() + QStringLiteral("/elsewhere");
    const Case cases[] = {
        {"the files in ~/.aws", homeFile(QStringLiteral(".aws/config")), homeFile(QStringLiteral(".aws/credentials")), {},
         {QStringLiteral("default"), QStringLiteral("dev"), QStringLiteral("ci")}},
        {"files named by AWS_CONFIG_FILE and AWS_SHARED_CREDENTIALS_FILE", elsewhere + QStringLiteral("/conf"),
         elsewhere + QStringLiteral("/creds"),
         {{QStringLiteral("AWS_CONFIG_FILE"), elsewhere + QStringLiteral("/conf")},
          {QStringLiteral("AWS_SHARED_CREDENTIALS_FILE"), elsewhere + QStringLiteral("/creds")}},
         {QStringLiteral("default"), QStringLiteral("dev"), QStringLiteral("ci")}},
        {"no files at all", elsewhere + QStringLiteral("/none-a"), elsewhere + QStringLiteral("/none-b"),
         {{QStringLiteral("AWS_CONFIG_FILE"), elsewhere + QStringLiteral("/missing-config")},
          {QStringLiteral("AWS_SHARED_CREDENTIALS_FILE"), elsewhere + QStringLiteral("/missing-credentials")}},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.config, awsConfig);
        writeFile(c.credentials, awsCredentials);
        helper.stop();
        start(tools.path() + QStringLiteral(":/usr/bin:/bin"), c.variables);
        auto status = helper.client().clouds().awsStatus(QStringLiteral("dev"), std::nullopt);
        ASSERT_TRUE(status.has_value()) << status.error().message.toStdString();
        EXPECT_EQ(status->version, QStringLiteral("1.45.0"));
        EXPECT_EQ(status->profiles, c.profiles);
        EXPECT_EQ(status->activeProfile, QStringLiteral("dev"));
        EXPECT_FALSE(status->accountID);
        QFile::remove(c.config);
        QFile::remove(c.credentials);
    }
}

// An account named in gcloud's configuration without credentials is not signed in.
TEST_F(HelperCloudCliTest, AGCloudAccountWithoutCredentialsIsSignedOut)
{
    const QString gcloud = QStandardPaths::findExecutable(QStringLiteral("gcloud"), {QStringLiteral("/usr/bin")});
    if (gcloud.isEmpty())
        GTEST_SKIP() << "the Google Cloud CLI is not installed";
    const QString config = helper.home.path() + QStringLiteral("/gcloud-config");
    QProcess set;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CLOUDSDK_CONFIG"), config);
    set.setProcessEnvironment(environment);
    set.start(gcloud, {QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("account"), QStringLiteral("someone@example.com")});
    ASSERT_TRUE(set.waitForFinished(120000));
    ASSERT_EQ(set.exitCode(), 0) << set.readAllStandardError().toStdString();
    start(QStringLiteral("/usr/bin:/bin"), {{QStringLiteral("CLOUDSDK_CONFIG"), config}});

    auto status = helper.client().clouds().gcloudStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->installed);
    EXPECT_FALSE(status->activeAccount) << status->activeAccount->toStdString();
    EXPECT_EQ(status->message, QStringLiteral("Sign in to Google Cloud to see your projects and resources."));
}

/*
 * Checks how a Docker listing becomes a snapshot and how status and container requests travel to a
 * fake Helper. The parser tests hand a reply struct straight to parseSnapshot, with no transport
 * in between. The request tests register a route on the fake, call the client, and compare both
 * the result and the requests the fake recorded. Both kinds share the listing from statusOutput. A
 * route has to be set before the call that depends on it, and setting it again changes the answer
 * for the next call.
 */
#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperDockerClient.h"

#include <QJsonDocument>

namespace {

// Takes ok and exitCode separately because the tests need replies where they disagree: with ok
// true and exit code 1, containerAction must still report a failure.
QByteArray commandReply(bool ok, int exitCode, const QString &out, const QString &err)
{
    return QJsonDocument(QJsonObject{{"ok", ok}, {"exitCode", exitCode}, {"stdout", out}, {"stderr", err}})
        .toJson(QJsonDocument::Compact);
}

// Both values go into the row without JSON escaping, so a quote or backslash in id or names would
// break it. The two-argument arg call fills both places in one pass.
QString container(const QString &id, const QString &names)
{
    return QStringLiteral(R"({"Command":"\"python -m http.server\"","CreatedAt":"2024-05-01 12:00:00 +0200 CEST","ID":"%1","Image":"python:3.12","Labels":"","LocalVolumes":"0","Mounts":"","Names":"%2","Networks":"bridge","Ports":"0.0.0.0:8000->8000/tcp","RunningFor":"2 hours ago","Size":"0B","State":"running","Status":"Up 2 hours"})")
        .arg(id, names);
}

QString image(const QString &id, const QString &repository, const QString &tag)
{
    return QStringLiteral(R"({"Containers":"N/A","CreatedAt":"2024-04-30 10:00:00 +0200 CEST","CreatedSince":"2 days ago","Digest":"\u003cnone\u003e","ID":"%1","Repository":"%2","SharedSize":"N/A","Size":"1.02GB","Tag":"%3","UniqueSize":"N/A","VirtualSize":"1.02GB"})")
        .arg(id, repository, tag);
}

// The output the Helper prints for "v1/docker/status", with Windows line ends.
QString statusOutput()
{
    // Containers and images stand in another order than the test expects, so a reader that does
    // not sort is noticed. The doubled volumes marker must add no row and must not drop the one
    // after it.
    const QStringList lines{
        "__QUELBO_DOCKER_CONTEXT__desktop-linux ",
        "__QUELBO_DOCKER_VERSION__27.3.1",
        container("aaaaaaaaaaaa", "early"),
        "__QUELBO_DOCKER_CONTAINERS__",
        container("bbbbbbbbbbbb", "web10"),
        container("cccccccccccc", "web2"),
        " " + container("dddddddddddd", "indented"),
        container("eeeeeeeeeeee", "Web3"),
        "",
        "__QUELBO_DOCKER_IMAGES__",
        image("sha256:0123456789abcdef0123", "<none>", "<none>"),
        image("sha256:9999", "Python2", "<none>"),
        image("sha256:3333", "python", "3.12"),
        image("sha256:4444", "python", "3.9"),
        "__QUELBO_DOCKER_NETWORKS__",
        R"({"CreatedAt":"2024-04-01 09:00:00.1 +0000 UTC","Driver":"bridge","ID":"n1","IPv4":"true","IPv6":"false","Internal":"false","Labels":"","Name":"bridge","Scope":"local"})",
        "__QUELBO_DOCKER_VOLUMES__",
        "__QUELBO_DOCKER_VOLUMES__",
        R"({"Availability":"N/A","Driver":"local","Group":"N/A","Labels":"com.docker.compose.project=demo","Links":"N/A","Mountpoint":"/var/lib/docker/volumes/data/_data","Name":"data","Scope":"local","Size":"N/A","Status":"N/A"})",
        "",
    };
    // The empty last element makes the text end with a line break.
    return lines.join("\r\n");
}

// Keeps the snapshot's order, so comparing the result checks sorting too. Case is ignored and
// digits compare as numbers: web2, Web3, web10, where plain text order would put Web3 first and
// web10 before web2.
QStringList names(const QuelboHelperDockerClient::DockerSnapshot &snapshot)
{
    QStringList out;
    for (const auto &c : snapshot.containers)
        out << c.name;
    return out;
}

TEST(DockerSnapshot, ReadsTheSectionedOutput)
{
    const auto snapshot = QuelboHelperDockerClient::parseSnapshot({true, 0, statusOutput(), ""});
    ASSERT_TRUE(snapshot.has_value()) << qPrintable(snapshot.error().message);
    // The space after the marker's value survives: only the line end is taken off the context,
    // nothing is trimmed.
    EXPECT_EQ(snapshot->context, "desktop-linux ");
    EXPECT_EQ(snapshot->serverVersion, "27.3.1");
    // Lines before the first marker count as containers; indented lines are no rows.
    EXPECT_EQ(names(*snapshot), (QStringList{"early", "web2", "Web3", "web10"}));
    EXPECT_EQ(snapshot->containers[1].ports, "0.0.0.0:8000->8000/tcp");
    // The row carries these quotes as JSON escapes; decoding leaves them as part of the command.
    EXPECT_EQ(snapshot->containers[1].command, "\"python -m http.server\"");
    QStringList imageKeys;
    for (const auto &i : snapshot->images)
        imageKeys << i.displayKey();
    // An image without a repository goes by its ID, here the 12 digits after the sha256 prefix.
    // Without a tag the repository stands alone. Tags sort as numbers too, so 3.9 comes before
    // 3.12.
    EXPECT_EQ(imageKeys, (QStringList{"0123456789ab", "python:3.9", "python:3.12", "Python2"}));
    ASSERT_EQ(snapshot->networks.size(), 1);
    // Flags stay the text Docker prints and are not turned into booleans.
    EXPECT_EQ(snapshot->networks[0].internalNetwork, "false");
    ASSERT_EQ(snapshot->volumes.size(), 1);
    EXPECT_EQ(snapshot->volumes[0].labels, "com.docker.compose.project=demo");

    // The same output with line feeds reads the same.
    QString unix = statusOutput();
    unix.remove('\r');
    // Compares whole snapshots, so a carriage return left behind in a field of either one would
    // show.
    EXPECT_EQ(QuelboHelperDockerClient::parseSnapshot({true, 0, unix, ""}), snapshot);
}

TEST(DockerSnapshot, SectionsMayBeEmptyOrMissing)
{
    // The container and volume markers are absent, and nothing follows those for images and
    // networks; both ways give an empty list. The text ends without a line feed, so the last
    // marker must be recognised at the very end.
    const auto bare = QuelboHelperDockerClient::parseSnapshot(
        {true, 0, "__QUELBO_DOCKER_CONTEXT__\n__QUELBO_DOCKER_VERSION__24.0\n__QUELBO_DOCKER_IMAGES__\n__QUELBO_DOCKER_NETWORKS__", ""});
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(*bare, (QuelboHelperDockerClient::DockerSnapshot{"", "24.0", {}, {}, {}, {}}));
}

TEST(DockerSnapshot, Failures)
{
    struct Case {
        QuelboHelperDockerClient::DockerCommandResponse reply;
        Error error;
    };
    // Expected when the command succeeded but its output lacks the context or the version marker.
    const Error invalid{Code::dockerFailed, "Docker returned an invalid service response."};
    // Either ok false or a non-zero exit code makes a failure. Its message joins the trimmed
    // streams, stderr first, so " Cannot connect to the Docker daemon \n" and "  partial\n" give
    // two lines. When both are blank, the general sentence is used.
    const Case cases[] = {
        {{true, 0, "__QUELBO_DOCKER_CONTEXT__x\n" + container("aaaaaaaaaaaa", "a"), ""}, invalid},
        {{true, 0, "", ""}, invalid},
        {{true, 1, "", ""}, {Code::dockerFailed, "Docker could not list its containers."}},
        {{false, 0, "  partial\n", " Cannot connect to the Docker daemon \n"},
         {Code::dockerFailed, "Cannot connect to the Docker daemon\npartial"}},
        {{false, 0, "\r\n", "  "}, {Code::dockerFailed, "Docker could not list its containers."}},
    };
    // Comparing with std::unexpected also fails when parsing succeeded, so has_value needs no
    // check of its own.
    for (const Case &c : cases)
        EXPECT_EQ(QuelboHelperDockerClient::parseSnapshot(c.reply), std::unexpected(c.error)) << qPrintable(c.reply.stdoutText);

    // One row that does not decode loses the whole snapshot.
    const QString head = "__QUELBO_DOCKER_CONTEXT__x\n__QUELBO_DOCKER_VERSION__1\n";
    QString noNames = container("aaaaaaaaaaaa", "a");
    // The comma goes with the key, so the row stays valid JSON and only lacks Names.
    noNames.replace(R"("Names":"a",)", "");
    // This text opens with its own marker, so its row is read as a network. The noNames row has no
    // marker before it and is therefore read as a container.
    const QString booleanInternal = R"(__QUELBO_DOCKER_NETWORKS__
{"CreatedAt":"x","Driver":"bridge","ID":"n1","IPv4":"true","IPv6":"false","Internal":false,"Name":"bridge","Scope":"local"})";
    for (const QString &body : {noNames, booleanInternal}) {
        const auto result = QuelboHelperDockerClient::parseSnapshot({true, 0, head + body, ""});
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().code, Code::decodingFailed);
    }
}

class DockerRequestsTest : public HelperClientTest {};

TEST_F(DockerRequestsTest, StatusRequestAndStatusCodes)
{
    // The listing passes through JSON here, so four containers show that its line breaks and
    // quotes reached the parser intact.
    fake.route("POST", "/v1/docker/status", FakeHelper::Response{200, commandReply(true, 0, statusOutput(), "")});
    auto snapshot = client->docker().status(QUrl::fromLocalFile("/work/my app"));
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->containers.size(), 4);
    ASSERT_EQ(fake.requests().size(), 1);
    // The path is sent as plain text with its space, not as a file URL.
    EXPECT_EQ(json(fake.requests()[0].body), (QJsonObject{{"projectPath", "/work/my app"}}));
    EXPECT_EQ(fake.requests()[0].headers.value("Content-Type"), "application/json");

    struct Case {
        qint64 status;
        QByteArray body;
        Error error;
    };
    // The HTTP status is judged before the body: 404 gives the update notice, 401 needs no body,
    // and the stderr text of the 500 reply is not passed on.
    const Case cases[] = {
        {404, R"({"ok":false,"stderr":"unknown route"})",
         {Code::dockerFailed, "Docker Services requires Quelbo Helper 0.3.2 or later. Update the Helper, then click Check Again."}},
        {401, "", Error::unauthorized()},
        {500, R"({"ok":false,"stderr":"boom"})", Error::invalidResponse()},
    };
    for (const Case &c : cases) {
        fake.route("POST", "/v1/docker/status", FakeHelper::Response{c.status, c.body});
        EXPECT_EQ(client->docker().status(QUrl::fromLocalFile("/p")), std::unexpected(c.error)) << c.status;
    }
    // Valid JSON with status 200, but without stderr, so the reply itself cannot be decoded.
    fake.route("POST", "/v1/docker/status", FakeHelper::Response{200, R"({"ok":true,"exitCode":0,"stdout":"x"})"});
    EXPECT_EQ(client->docker().status(QUrl::fromLocalFile("/p")).error().code, Code::decodingFailed);
}

TEST_F(DockerRequestsTest, ContainerActions)
{
    fake.route("POST", "/v1/docker/container", FakeHelper::Response{200, commandReply(true, 0, "abc\n", "")});
    struct Case {
        QString id;
        bool accepted;
    };
    // Hexadecimal digits of either case are accepted; 12 and 64 of them pass, 3 and 65 do not. A
    // refused identifier must not reach the Helper.
    const Case cases[] = {
        {"abc", false},
        {QString(65, 'a'), false},
        {QString(64, 'f'), true},
        {"ABCDEF012345", true},
        {"abcdef01234g", false},
        {" abcdef012345", false},
        {"abcdef012345\n", false}, // the whole text, a final line feed included
    };
    for (const Case &c : cases) {
        // Without this the count below would include the requests of earlier cases.
        fake.clearRequests();
        auto result = client->docker().containerAction(QuelboHelperDockerClient::DockerContainerOperation::stop, c.id, QUrl::fromLocalFile("/p"));
        EXPECT_EQ(result.has_value(), c.accepted) << qPrintable(c.id);
        EXPECT_EQ(fake.requests().size(), c.accepted ? 1 : 0) << qPrintable(c.id);
        if (!c.accepted) {
            EXPECT_EQ(result.error(), (Error{Code::dockerFailed, "Docker returned an invalid container identifier."}));
        }
    }
    fake.clearRequests();
    ASSERT_TRUE(client->docker().containerAction(QuelboHelperDockerClient::DockerContainerOperation::start, "ABCDEF012345", QUrl::fromLocalFile("/p")));
    // The identifier goes out in the letter case it was given.
    EXPECT_EQ(json(fake.requests()[0].body),
              (QJsonObject{{"projectPath", "/p"}, {"operation", "start"}, {"containerID", "ABCDEF012345"}}));

    fake.route("POST", "/v1/docker/container", FakeHelper::Response{200, commandReply(true, 1, "", "")});
    // Both streams are empty, so the message is built from the operation, here restart. With text
    // in stderr, as in the next call, that text is used instead, trimmed.
    EXPECT_EQ(client->docker().containerAction(QuelboHelperDockerClient::DockerContainerOperation::restart, "ABCDEF012345", QUrl::fromLocalFile("/p")),
              std::unexpected(Error{Code::dockerFailed, "Docker could not restart this container."}));
    fake.route("POST", "/v1/docker/container",
               FakeHelper::Response{200, commandReply(true, 1, "", "Error response from daemon: No such container\n")});
    EXPECT_EQ(client->docker().containerAction(QuelboHelperDockerClient::DockerContainerOperation::stop, "ABCDEF012345", QUrl::fromLocalFile("/p")),
              std::unexpected(Error{Code::dockerFailed, "Error response from daemon: No such container"}));
}

} // namespace

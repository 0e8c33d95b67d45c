/*
 * Checks how package metadata is fetched from an index and tidied, with a local HTTP server in the
 * index's place. The fixture points the client at that server, answer() installs a JSON reply for
 * a path, and the test waits for the future from fetchPyPIMetadata(). The tests cover a full
 * reply, missing or unusable fields, failures before and after sending, and an index that cannot
 * be reached.
 */
#include "HelperClientFixture.h"
#include "support/AwaitFuture.h"
#include "support/TestHttpServer.h"

#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Line breaks and indentation make the reply differ from compact JSON, so decoding cannot depend
// on the layout.
QByteArray encodeIndented(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Shaped like the index's JSON reply, with the keys the client ignores too.
QJsonObject flaskInfo()
{
    // The values are untidy on purpose: padded text, an empty author, a blank license expression,
    // links that are not web addresses, and a home page repeated in project_urls. The titles "Docs
    // 2" and "docs 10" test the sorting: plain character order would put "docs 10" last, after
    // "Documentation", while ignoring case and comparing numbers by value puts it second.
    return QJsonObject{
        {"author", ""},
        {"author_email", " Pallets <contact@palletsprojects.com> "},
        {"bugtrack_url", QJsonValue::Null},
        {"classifiers", QJsonArray{"Framework :: Flask"}},
        {"description", "\n# Flask\n\nFlask is a lightweight WSGI web application framework.\n"},
        {"description_content_type", "text/markdown"},
        {"home_page", "https://flask.palletsprojects.com/"},
        {"license", "BSD-3-Clause"},
        {"license_expression", "  "},
        {"name", "Flask"},
        {"package_url", "https://pypi.org/project/Flask/"},
        {"project_url", "https://pypi.org/project/Flask/"},
        {"project_urls",
         QJsonObject{{"Documentation", "https://flask.palletsprojects.com/"},
                     {"docs 10", "https://example.com/10"},
                     {"Docs 2", "https://example.com/2"},
                     {"Mirror", "ftp://ftp.example.com/flask"},
                     {"Script", "javascript:alert(1)"},
                     {"PyPI", "https://pypi.org/project/Flask/"}}},
        {"requires_python", ">=3.8"},
        {"summary", " A simple framework for building complex web applications. "},
        {"version", "3.0.3"},
        {"yanked", false},
    };
}

class PackageIndexRequestsTest : public HelperClientTest {
protected:
    void SetUp() override
    {
        // Must come first, because the client used below belongs to the base fixture.
        HelperClientTest::SetUp();
        ASSERT_TRUE(server.listen());
        // The second argument is the time-out in milliseconds. The server has to be listening
        // already, since its address is built here.
        client->packages().setPackageIndexURL(server.url("/"), 2000);
    }
    // Installs a JSON reply for one path; a delay above the client's time-out turns it into a
    // reply that comes too late.
    void answer(const QByteArray &path, int status, const QByteArray &body, int delayMs = 0)
    {
        server.route("GET", path, TestHttpServer::Response{status, {{"Content-Type", "application/json"}}, body, {}, 0, delayMs});
    }
    TestHttpServer server;
};

TEST_F(PackageIndexRequestsTest, FoundPackage)
{
    // The name keeps its capital letter in the requested path.
    answer("/pypi/Flask/json", 200, encodeIndented({{"info", flaskInfo()}, {"last_serial", 1}, {"releases", QJsonObject{}}}));
    auto result = awaitFuture(client->packages().fetchPyPIMetadata("Flask"));
    ASSERT_TRUE(result.has_value()) << qPrintable(result.error().errorDescription());
    EXPECT_EQ(result->name, "Flask");
    EXPECT_EQ(result->latestVersion, "3.0.3");
    EXPECT_EQ(result->summary, "A simple framework for building complex web applications.");
    // The description began with a line break, so this holds only if leading white space was
    // trimmed.
    EXPECT_TRUE(result->description.startsWith("# Flask"));
    EXPECT_EQ(result->descriptionContentType, "text/markdown");
    // The author was an empty string, which reads as no author at all.
    EXPECT_FALSE(result->author.has_value());
    EXPECT_EQ(result->authorEmail, "Pallets <contact@palletsprojects.com>");
    EXPECT_EQ(result->license, "BSD-3-Clause"); // the blank expression gives way
    EXPECT_EQ(result->requiresPython, ">=3.8");
    EXPECT_EQ(result->packageURL, QUrl("https://pypi.org/project/Flask/"));
    // Only web links; none equal to the package page; the home page is already
    // there; file-browser order of titles.
    EXPECT_EQ(result->links, (QList<QuelboHelperPackageClient::PythonPackageLink>{{"Docs 2", QUrl("https://example.com/2")},
                                                                {"docs 10", QUrl("https://example.com/10")},
                                                                {"Documentation", QUrl("https://flask.palletsprojects.com/")}}));
    // One GET brings all the fields; nothing further is fetched for the links or the description.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");
}

TEST_F(PackageIndexRequestsTest, FieldFallbacks)
{
    // The description is one character over the limit of 30,000, the summary is null and the
    // package URL is not a usable address.
    QJsonObject info{{"name", "tiny"}, {"version", "0.1"}, {"summary", QJsonValue::Null},
                     {"description", QString(30001, 'd')}, {"license", " MIT "}, {"home_page", "https://tiny.example.com"},
                     {"package_url", "not a url at all"}};
    answer("/pypi/tiny/json", 200, encodeIndented({{"info", info}}));
    auto result = awaitFuture(client->packages().fetchPyPIMetadata("tiny"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->summary, "");
    // Cut to 30,000 characters, then a blank line and an ellipsis are added, so the result is
    // 30,003 characters long.
    EXPECT_EQ(result->description, QString(30000, 'd') + "\n\n\u2026");
    EXPECT_EQ(result->license, "MIT");
    // Without a usable package URL the page address is built from the configured index address and
    // the package name.
    EXPECT_EQ(result->packageURL, server.url("/project/tiny/"));
    // The home page is in no project link here, so it gets an entry of its own under a fixed
    // title.
    EXPECT_EQ(result->links, (QList<QuelboHelperPackageClient::PythonPackageLink>{{"Homepage", QUrl("https://tiny.example.com")}}));

    // Exactly 30,000 characters is the boundary: the text must come through uncut and without an
    // ellipsis.
    info["description"] = QString(30000, 'd');
    info.remove("package_url");
    answer("/pypi/tiny/json", 200, encodeIndented({{"info", info}}));
    result = awaitFuture(client->packages().fetchPyPIMetadata("tiny"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->description.size(), 30000);
    // A missing package URL leads to the same fallback as an unusable one.
    EXPECT_EQ(result->packageURL, server.url("/project/tiny/"));
}

TEST_F(PackageIndexRequestsTest, Failures)
{
    answer("/pypi/bad-json/json", 200, "<html>maintenance</html>");
    answer("/pypi/no-info/json", 200, R"({"releases":{}})");
    // Delayed by 5000 ms against the 500 ms time-out set below, so a valid reply still comes too
    // late.
    answer("/pypi/slow/json", 200, encodeIndented({{"info", flaskInfo()}}), 5000);
    // Where error is empty only the code is compared, which leaves the wording of decoding errors
    // free. The sent flag tells whether the request should reach the server.
    struct Case {
        QString name;
        std::optional<Error> error; // compared whole
        Code code;
        bool sent;
    };
    // "missing" has no route on the server, so it fails after being sent. The last three names
    // hold a space, brackets or a slash and must be refused beforehand; "../admin" would otherwise
    // lead to another path on the index.
    const Case cases[] = {
        {"missing", Error{Code::installFailed, "PyPI metadata is unavailable for missing."}, Code::installFailed, true},
        {"bad-json", std::nullopt, Code::decodingFailed, true},
        {"no-info", std::nullopt, Code::decodingFailed, true},
        {"slow", Error::timedOut(), Code::timedOut, true},
        {"two words", Error{Code::installFailed, "Invalid PyPI package name."}, Code::installFailed, false},
        {"pkg[extra]", Error{Code::installFailed, "Invalid PyPI package name."}, Code::installFailed, false},
        {"../admin", Error{Code::installFailed, "Invalid PyPI package name."}, Code::installFailed, false},
    };
    client->packages().setPackageIndexURL(server.url("/"), 500);
    for (const Case &c : cases) {
        // Clears the log so that the count at the end of the loop belongs to this case alone.
        server.clearRequests();
        auto result = awaitFuture(client->packages().fetchPyPIMetadata(c.name));
        ASSERT_FALSE(result.has_value()) << qPrintable(c.name);
        EXPECT_EQ(result.error().code, c.code) << qPrintable(c.name);
        if (c.error) {
            EXPECT_EQ(result.error(), *c.error) << qPrintable(c.name);
        }
        EXPECT_EQ(server.requests().size(), c.sent ? 1 : 0) << qPrintable(c.name);
    }
}

TEST_F(PackageIndexRequestsTest, UnreachableIndex)
{
    // Port 1 on the local machine is expected to have no listener, so the connection is refused at
    // once. That must be told apart from a time-out and from an index that answers without the
    // package.
    client->packages().setPackageIndexURL(QUrl("http://127.0.0.1:1/"), 2000);
    auto result = awaitFuture(client->packages().fetchPyPIMetadata("flask"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, Code::connectionFailed);
}

} // namespace

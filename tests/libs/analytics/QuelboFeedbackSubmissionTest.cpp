/*
 * Tests a feedback submission from its parts to its delivery. The first tests check the limits on
 * attachments, context fields, diagnostic logs and text, mostly as tables that pair an input with
 * its exact error. The client tests then prepare a submission and send it through a counting
 * transport to a loopback service that plays scripted statuses and records arrival times. Identity
 * and request id are fixed throughout, so bodies and receipts can be compared exactly. A
 * submission must be sent by a client with the identity it was prepared for, and retries repeat
 * the same body.
 */
#include "AnalyticsTestSupport.h"

#include "libs/analytics/QuelboFeedbackSubmission.h"
#include "libs/analytics/QuelboFeedbackClient.h"
#include "libs/analytics/QuelboAnalyticsIdentity.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
using Kind = QuelboFeedbackError::Kind;

const QString kUser = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
const QString kInstallation = QStringLiteral("16fd2706-8baf-433b-82eb-8c7fada847da");
// Both the preparation helper and the client settings use this id, so a receipt can be checked
// against a value known beforehand.
const QUuid kRequest = QUuid(QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301"));

// Converts to the general failure type, which is what the results compared below hold as their
// error.
QuelboAnalyticsFailure feedbackError(Kind kind) { return QuelboFeedbackError::make(kind); }

// For attachments that are meant to be valid. A refusal is reported with the name, but the value
// is still dereferenced, so this must not be given data that breaks the rules.
QuelboFeedbackAttachment attachment(const QString &name, const QString &type, const QByteArray &data)
{
    auto a = QuelboFeedbackAttachment::make(name, type, data);
    EXPECT_TRUE(a) << name.toStdString();
    return *a;
}

// Returns equal values on every call, so two clients built from it count as the same sender. The
// stale submission test changes just the user id of one copy.
QuelboFeedbackIdentity identity()
{
    QuelboFeedbackIdentity id;
    id.metadata = *QuelboAnalyticsAppMetadata::make(QStringLiteral("com.quelbo.macOS"), QStringLiteral("1.2.0"),
                                          QStringLiteral("42"), QStringLiteral("1.5.2"), QStringLiteral("12"));
    id.userID = kUser;
    id.installationID = kInstallation;
    id.distributionChannel = QuelboAnalyticsDistributionChannel::developerID;
    return id;
}

// Fills in what most tests do not vary. The defaults mean no files, no logs, no provider, no
// session and no context, so a test passes only the part it is about.
QuelboAnalyticsResult<QuelboFeedbackSubmission> prepare(const QString &text, const QList<QuelboFeedbackAttachment> &attachments = {},
                                             bool logs = false, QuelboAnalyticsDiagnosticLogProvider provider = {},
                                             std::optional<QUuid> session = std::nullopt,
                                             const std::optional<QuelboFeedbackContext> &context = std::nullopt)
{
    // The request id and session are handed over as functions, which the preparation calls when it
    // needs them; the provider is likewise asked only after the text has passed.
    return prepareSubmission(text, attachments, logs, context, identity(), [] { return kRequest; },
                                  [session] { return session; }, provider);
}

QByteArray bytesOf(qint64 size, char fill = 'a') { return QByteArray(size, fill); }
} // namespace

TEST(QuelboFeedbackAttachmentTest, Rules)
{
    struct Case { QString name; QString type; QByteArray data; std::optional<QuelboFeedbackError> error; };
    const auto nameError = QuelboFeedbackError::invalidAttachment(QStringLiteral(
        "Attachment names must be 1...120 UTF-16 code units without path separators or control characters"));
    // Sixty emoji of two UTF-16 units each make 120 units, the longest name allowed. A count of
    // characters would see 60 and let far longer names through.
    QString astral;
    for (int i = 0; i < 60; ++i)
        astral += QString::fromUcs4(U"\U0001F600", 1);
    // Limits are tested on both sides: 120 and 121 units, 15728640 and 15728641 bytes. Types must
    // match exactly, so other letter case or a charset parameter is refused. Among control
    // characters U+007F is refused but U+0085 is accepted. The literal with \x7f is split because
    // the b after it would be read as another hex digit.
    const QList<Case> cases{
        {QString(120, QLatin1Char('n')), QStringLiteral("text/plain"), "x", {}},
        {QString(121, QLatin1Char('n')), QStringLiteral("text/plain"), "x", nameError},
        {astral, QStringLiteral("text/plain"), "x", {}}, // 120 units
        {astral + QLatin1Char('n'), QStringLiteral("text/plain"), "x", nameError},
        {QString(), QStringLiteral("text/plain"), "x", nameError},
        {QStringLiteral("a/b.txt"), QStringLiteral("text/plain"), "x", nameError},
        {QStringLiteral("a\\b.txt"), QStringLiteral("text/plain"), "x", nameError},
        {QStringLiteral("a\tb.txt"), QStringLiteral("text/plain"), "x", nameError},
        {QStringLiteral("a\x7f" "b.txt"), QStringLiteral("text/plain"), "x", nameError},
        {QStringLiteral("a") + QChar(0x85) + QStringLiteral("b.txt"), QStringLiteral("text/plain"), "x", {}},
        // Emptiness is checked before the type.
        {QStringLiteral("a.gif"), QStringLiteral("image/gif"), {},
         QuelboFeedbackError::invalidAttachment(QStringLiteral("Attachments must not be empty"))},
        {QStringLiteral("a.png"), QStringLiteral("image/PNG"), "x",
         QuelboFeedbackError::invalidAttachment(QStringLiteral("Unsupported attachment type: image/PNG"))},
        {QStringLiteral("a.txt"), QStringLiteral("text/plain; charset=utf-8"), "x",
         QuelboFeedbackError::invalidAttachment(QStringLiteral("Unsupported attachment type: text/plain; charset=utf-8"))},
        {QStringLiteral("a.png"), QStringLiteral("image/png"), bytesOf(15728640), {}},
        {QStringLiteral("a.png"), QStringLiteral("image/png"), bytesOf(15728641), QuelboFeedbackError::make(Kind::attachmentsTooLarge)},
    };
    for (const auto &c : cases) {
        auto a = QuelboFeedbackAttachment::make(c.name, c.type, c.data);
        // A case without an error must succeed; one with an error must give that error and its
        // exact message, not just fail.
        if (c.error)
            EXPECT_EQ(a.error(), *c.error) << c.name.toStdString();
        else
            EXPECT_TRUE(a) << c.name.toStdString();
    }
    // A fixed count makes any addition to or removal from the accepted types show up here.
    EXPECT_EQ(QuelboFeedbackAttachment::allowedMIMETypes().size(), 7);
}

TEST(QuelboFeedbackAttachmentTest, FilesAndTheLoader)
{
    QTemporaryDir dir;
    // Gives back the full path; the file is closed, and so written out, when the lambda returns.
    auto write = [&](const QString &name, const QByteArray &data) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    };
    // The content is only the start of a PNG signature. The type comes from the extension, whose
    // letter case does not matter, while the name keeps its capitals.
    const QString png = write(QStringLiteral("Shot.PNG"), "\x89PNG");
    auto fromPng = QuelboFeedbackAttachment::fromFile(png);
    ASSERT_TRUE(fromPng);
    EXPECT_EQ(fromPng->name(), QStringLiteral("Shot.PNG"));
    EXPECT_EQ(fromPng->mimeType(), QStringLiteral("image/png"));

    const QuelboAnalyticsFailure badExtension = QuelboFeedbackError::invalidAttachment(QStringLiteral("Unsupported attachment extension"));
    // A name without an extension and one with an unlisted extension end in the same error.
    EXPECT_EQ(QuelboFeedbackAttachment::fromFile(write(QStringLiteral("README"), "x")).error(), badExtension);
    EXPECT_EQ(QuelboFeedbackAttachment::fromFile(write(QStringLiteral("a.gif"), "x")).error(), badExtension);
    // The extension is fine but the path is a folder. It is refused with the size error, so that
    // error does not always mean too many bytes.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
    EXPECT_EQ(QuelboFeedbackAttachment::fromFile(dir.filePath(QStringLiteral("folder.png"))).error(),
              feedbackError(Kind::attachmentsTooLarge));
    // The emptiness rule of make also holds for files read from disk.
    EXPECT_EQ(QuelboFeedbackAttachment::fromFile(write(QStringLiteral("empty.txt"), {})).error(),
              QuelboAnalyticsFailure(QuelboFeedbackError::invalidAttachment(QStringLiteral("Attachments must not be empty"))));

    // Four paths fail before any file is looked at (these do not exist).
    const QStringList missing{QStringLiteral("/nope/1.png"), QStringLiteral("/nope/2.png"), QStringLiteral("/nope/3.png"),
                              QStringLiteral("/nope/4.png")};
    EXPECT_EQ(QuelboFeedbackAttachment::fromFiles(missing, 15728640).error(), feedbackError(Kind::tooManyAttachments));
    // Each file is within the limit by itself; together they are 20 MiB against a budget of 15
    // MiB, so the loader must add up the sizes.
    const QString big1 = write(QStringLiteral("one.txt"), bytesOf(10 * 1048576));
    const QString big2 = write(QStringLiteral("two.txt"), bytesOf(10 * 1048576));
    EXPECT_EQ(QuelboFeedbackAttachment::fromFiles({big1, big2}, 15728640).error(), feedbackError(Kind::attachmentsTooLarge));
    // Four bytes and 10 MiB fit the budget. The result keeps the order of the paths, which is why
    // the large file is at index 1.
    auto both = QuelboFeedbackAttachment::fromFiles({png, big1}, 15728640);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->size(), 2);
    EXPECT_EQ(both->at(1).data().size(), 10 * 1048576);
}

TEST(QuelboFeedbackContextTest, Rules)
{
    // Makes n fields with distinct names, f0, f1 and so on. Equal names would fall together in the
    // map and never reach the limit of 20.
    auto fields = [](int n) {
        QuelboAnalyticsProperties p;
        for (int i = 0; i < n; ++i)
            p.insert(QStringLiteral("f%1").arg(i), QuelboAnalyticsPropertyValue::boolean(true));
        return p;
    };
    auto one = [](const QString &name, const QuelboAnalyticsPropertyValue &value) { return QuelboAnalyticsProperties{{name, value}}; };
    const auto ok = std::optional<QString>();
    struct Case { std::optional<QString> model; QuelboAnalyticsProperties fields; QString error; };
    // A string value of exactly n UTF-16 units, for the limit of 200.
    const auto text = [](int n) { return QuelboAnalyticsPropertyValue::string(QString(n, QLatin1Char('s'))); };
    // A missing device model is fine, but one that is given must have 1 to 50 units. Field names
    // start with a letter, may go on with letters, digits and underscores and end at 40 units. The
    // name with a newline at its end guards against a pattern whose end anchor also matches before
    // a final newline. An empty string value is allowed; NaN and infinity are not, as JSON has no
    // form for them.
    const QList<Case> cases{
        {std::nullopt, {}, {}},
        {QString(), {}, QStringLiteral("Device model must be 1...50 UTF-16 code units")},
        {QString(50, QLatin1Char('m')), {}, {}},
        {QString(51, QLatin1Char('m')), {}, QStringLiteral("Device model must be 1...50 UTF-16 code units")},
        {std::nullopt, fields(20), {}},
        {std::nullopt, fields(21), QStringLiteral("Feedback supports at most 20 custom fields")},
        {std::nullopt, one(QStringLiteral("a"), text(1)), {}},
        {std::nullopt, one(QStringLiteral("A_1"), text(1)), {}},
        {std::nullopt, one(QString(40, QLatin1Char('a')), text(1)), {}},
        {std::nullopt, one(QString(41, QLatin1Char('a')), text(1)), QStringLiteral("Invalid custom field name")},
        {std::nullopt, one(QStringLiteral("_a"), text(1)), QStringLiteral("Invalid custom field name")},
        {std::nullopt, one(QStringLiteral("1a"), text(1)), QStringLiteral("Invalid custom field name")},
        {std::nullopt, one(QStringLiteral("a-b"), text(1)), QStringLiteral("Invalid custom field name")},
        {std::nullopt, one(QStringLiteral("a\n"), text(1)), QStringLiteral("Invalid custom field name")},
        {std::nullopt, one(QStringLiteral("n"), QuelboAnalyticsPropertyValue::number(qQNaN())), QStringLiteral("Custom field numbers must be finite")},
        {std::nullopt, one(QStringLiteral("n"), QuelboAnalyticsPropertyValue::number(qInf())), QStringLiteral("Custom field numbers must be finite")},
        {std::nullopt, one(QStringLiteral("s"), text(200)), {}},
        {std::nullopt, one(QStringLiteral("s"), text(201)), QStringLiteral("Custom field strings must not exceed 200 UTF-16 code units")},
        {std::nullopt, one(QStringLiteral("s"), text(0)), {}},
    };
    for (const auto &c : cases) {
        // The channel is left out in every case, so an error can come only from the model or the
        // fields.
        auto context = QuelboFeedbackContext::make(c.model, std::nullopt, c.fields);
        if (c.error.isEmpty())
            EXPECT_TRUE(context) << c.fields.keys().join(u',').toStdString();
        else
            EXPECT_EQ(context.error(), QuelboFeedbackError::invalidContext(c.error)) << c.fields.keys().join(u',').toStdString();
    }
}

TEST(QuelboAnalyticsDiagnosticLogTest, CleaningAndTruncation)
{
    struct Case { QString in; QString out; };
    // A label keeps its spelling, but its separator becomes an equals sign: "API-KEY: s3cr3t"
    // turns into "API-KEY=[REDACTED]". In the last case tab, CR and LF survive, while other
    // control characters, the zero-width space and the tag character U+E0041 go. The last of these
    // is a surrogate pair in UTF-16, so looking at single units would not recognise it.
    const QList<Case> cases{
        {QStringLiteral("mail ada@example.org now"), QStringLiteral("mail [EMAIL REDACTED] now")},
        {QStringLiteral("see https://x.example.com/a?b=1 done"), QStringLiteral("see [URL REDACTED] done")},
        {QStringLiteral("token=abc123 rest"), QStringLiteral("token=[REDACTED] rest")},
        {QStringLiteral("API-KEY: s3cr3t"), QStringLiteral("API-KEY=[REDACTED]")},
        // The bearer rule runs first; the label rule then takes the word it left.
        {QStringLiteral("Authorization: Bearer abc.def"), QStringLiteral("Authorization=[REDACTED] [REDACTED]")},
        {QStringLiteral("a\tb\r\nc\x01\x1b") + QChar(0x200B) + QString::fromUcs4(U"\U000E0041", 1) + QStringLiteral("d"),
         QStringLiteral("a\tb\r\ncd")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sanitizeDiagnosticLog(c.in), c.out) << c.in.toStdString();

    // 524288 bytes is 512 KiB. A log of exactly that size passes unchanged, with no marker.
    const QString exact(524288, QLatin1Char('x'));
    EXPECT_EQ(sanitizeDiagnosticLog(exact), exact);
    const QString cut = sanitizeDiagnosticLog(QString(600000, QLatin1Char('x')));
    // Over the limit, 524256 bytes of the log are kept and the marker is added after them. The
    // marker has 25 characters, so the result is 524281 bytes and stays below the limit.
    EXPECT_EQ(cut, QString(524256, QLatin1Char('x')) + QStringLiteral("\n[TRUNCATED BY MIVRALITE]"));
    // A character cut in the middle of its UTF-8 bytes becomes U+FFFD.
    const QString multibyte = QString(524255, QLatin1Char('x')) + QString(100, QChar(0x00E9));
    // The text is 524255 + 200 = 524455 bytes, so it is cut after 524256. That point lies between
    // the two bytes of the first é; its lone first byte cannot be decoded and becomes the
    // replacement character.
    EXPECT_TRUE(sanitizeDiagnosticLog(multibyte).endsWith(QString(QChar(0xFFFD)) + QStringLiteral("\n[TRUNCATED BY MIVRALITE]")));
}

TEST(QuelboFeedbackPreparationTest, TextLogsAndLimits)
{
    // Text is trimmed to decide whether anything was written, but not for the length limit or for
    // the text that is sent.
    EXPECT_EQ(prepare(QStringLiteral(" \n\t ")).error(), feedbackError(Kind::invalidText));
    EXPECT_TRUE(prepare(QString(8000, QLatin1Char('t'))));
    // The limit counts the untrimmed text.
    EXPECT_EQ(prepare(QString(7990, QLatin1Char('t')) + QString(11, QLatin1Char(' '))).error(), feedbackError(Kind::invalidText));

    const auto three = QList<QuelboFeedbackAttachment>{attachment(QStringLiteral("a.txt"), QStringLiteral("text/plain"), "1"),
                                                      attachment(QStringLiteral("b.txt"), QStringLiteral("text/plain"), "2"),
                                                      attachment(QStringLiteral("c.txt"), QStringLiteral("text/plain"), "3")};
    bool called = false;
    // Builds a provider that returns the given text and records that it was asked. It holds a
    // reference to the flag, so it must not outlive this test.
    auto log = [&called](std::optional<QString> text) -> QuelboAnalyticsDiagnosticLogProvider {
        return [&called, text]() -> QuelboAnalyticsResult<std::optional<QString>> {
            called = true;
            return text;
        };
    };
    // The provider is not asked when the text is refused.
    EXPECT_EQ(prepare(QString(), {}, true, log(QStringLiteral("x"))).error(), feedbackError(Kind::invalidText));
    // The flag is still false, so a refused text costs no reading of the log.
    EXPECT_FALSE(called);
    // No provider: the flag is ignored.
    auto noProvider = prepare(QStringLiteral("hi"), {}, true);
    ASSERT_TRUE(noProvider);
    // Asking for logs without a provider is not an error: the submission is made without them.
    EXPECT_TRUE(noProvider->attachments.isEmpty());
    EXPECT_TRUE(prepare(QStringLiteral("hi"), {}, true, log(QString()))->attachments.isEmpty());
    // The log has two characters, but cleaning removes both. Emptiness is therefore judged after
    // cleaning, and no empty file is attached.
    EXPECT_TRUE(prepare(QStringLiteral("hi"), {}, true, log(QStringLiteral("\x01\x02")))->attachments.isEmpty());
    // A provider with nothing to give takes no slot, so three files still pass. The next line has
    // real log text, which makes a fourth attachment and goes over the limit.
    EXPECT_TRUE(prepare(QStringLiteral("hi"), three, true, log(std::nullopt)));
    EXPECT_EQ(prepare(QStringLiteral("hi"), three, true, log(QStringLiteral("line"))).error(), feedbackError(Kind::tooManyAttachments));
    QuelboAnalyticsDiagnosticLogProvider failing = []() -> QuelboAnalyticsResult<std::optional<QString>> {
        return std::unexpected(QuelboAnalyticsSystemError{QStringLiteral("disk gone")});
    };
    // The provider's own message is replaced by a general error. A log that was asked for and
    // could not be read stops the submission instead of being left out silently.
    EXPECT_EQ(prepare(QStringLiteral("hi"), {}, true, failing).error(), feedbackError(Kind::diagnosticsFailed));

    auto withLog = prepare(QStringLiteral("  hi  "), {three[0]}, true, log(QStringLiteral("write to bob@example.com")),
                           QUuid(QStringLiteral("{A1B2C3D4-0000-4000-8000-000000000001}")));
    ASSERT_TRUE(withLog);
    // The text goes out as it was typed, spaces included.
    EXPECT_EQ(withLog->text, QStringLiteral("  hi  "));
    ASSERT_EQ(withLog->attachments.size(), 2);
    // The log is added after the user's files, under a fixed name and already cleaned.
    EXPECT_EQ(withLog->attachments[1].name(), QStringLiteral("diagnostics.txt"));
    EXPECT_EQ(withLog->attachments[1].data(), QByteArray("write to [EMAIL REDACTED]"));
    // The session id was given in capitals and with braces; it is stored in lower case without
    // them.
    EXPECT_EQ(withLog->sessionID, QStringLiteral("a1b2c3d4-0000-4000-8000-000000000001"));
    EXPECT_EQ(withLog->requestID, kRequest);
    EXPECT_FALSE(withLog->context.customFields);
    // With no context given, the channel comes from the identity. Below, the context names another
    // channel and that one wins.
    EXPECT_EQ(withLog->context.distributionChannel, QuelboAnalyticsDistributionChannel::developerID);

    auto context = QuelboFeedbackContext::make(QStringLiteral("ThinkPad"), QuelboAnalyticsDistributionChannel::appStore, {});
    auto withContext = prepare(QStringLiteral("hi"), {}, false, {}, std::nullopt, *context);
    EXPECT_FALSE(withContext->sessionID);
    // An empty set of fields is treated as none, just as if no context had been given.
    EXPECT_FALSE(withContext->context.customFields);
    EXPECT_EQ(withContext->context.deviceModel, QStringLiteral("ThinkPad"));
    EXPECT_EQ(withContext->context.distributionChannel, QuelboAnalyticsDistributionChannel::appStore);
}

namespace {
// Counts the attempts the client makes, its HTTP client's retries included
// (Qt may itself re-send a request once on a connection the server dropped).
class CountingTransport : public QuelboAnalyticsTransport {
public:
    // Sends through the server passed in here; the class adds only the counting.
    explicit CountingTransport(const TestHttpServer &server) : inner_(server) {}
    QFuture<QuelboAnalyticsHttpResult> send(const QuelboAnalyticsHttpRequest &request) override
    {
        // The request is const and belongs to the caller, so the counter is put into a copy.
        QuelboAnalyticsHttpRequest counted = request;
        // The earlier callback is kept by value and called after counting, so wrapping does not
        // silence a caller that listens as well. The lambda also holds this, so the transport must
        // live until the last attempt has started.
        counted.attemptStarted = [this, told = request.attemptStarted](int attempt) {
            ++count;
            if (told)
                told(attempt);
        };
        return inner_.send(counted);
    }
    std::atomic<int> count = 0;

private:
    LoopbackTransport inner_;
};

// The feedback endpoint of the loopback service: plays the given statuses in
// order (the last repeats); a 200 or 201 carries a receipt naming `receiptID`
// (the request's own id when empty) with `receiptStatus`.
struct FeedbackService {
    TestHttpServer server;
    // Guards the statuses and the arrivals, which the handler changes while a test may be reading
    // them.
    QMutex lock;
    QList<int> statuses{201};
    QString receiptStatus = QStringLiteral("ok");
    QString receiptID;
    // Returns the id in capitals, to check that receipts are compared as ids and not as text.
    bool upperCaseID = false;
    QByteArray retryAfter;  // sent with a 429 when given
    QList<qint64> arrivals; // milliseconds since the service began
    // Gives arrival times that are not affected by changes to the system clock.
    QElapsedTimer clock;
    std::shared_ptr<CountingTransport> transport;
    // The route handler captures this, so the service must stay where it was built for as long as
    // requests can come in.
    FeedbackService()
    {
        // Started before the route exists, so no arrival is timed with a clock that is not
        // running.
        clock.start();
        server.listen();
        transport = std::make_shared<CountingTransport>(server);
        server.route("POST", "/f", [this](const TestHttpServer::Request &r) {
            QMutexLocker l(&lock);
            arrivals.append(clock.elapsed());
            // Takes statuses from the front until one is left, then repeats it. With 429, 429, 200
            // the third and later requests get 200; a single 503 answers every attempt.
            const int status = statuses.size() > 1 ? statuses.takeFirst() : statuses.value(0);
            TestHttpServer::Response response;
            response.status = status;
            if (status == 429 && !retryAfter.isEmpty())
                response.headers.append({"Retry-After", retryAfter});
            // Status 0 is no HTTP status but the script's sign for a connection closed without a
            // reply.
            if (status == 0) {
                response.dropConnection = true;
                return response;
            }
            QString id = receiptID.isEmpty()
                ? QJsonDocument::fromJson(r.body).object().value(QStringLiteral("request_id")).toString()
                : receiptID;
            if (upperCaseID)
                id = id.toUpper();
            response.body = QJsonDocument(QJsonObject{{QStringLiteral("status"), receiptStatus},
                                                      {QStringLiteral("feedback"), QJsonObject{{QStringLiteral("feedback_id"), id}}}})
                                .toJson();
            return response;
        });
    }
    // The default delays of zero allow three retries with no pause. The length of the list sets
    // the number of retries, so an empty list means a single attempt.
    QuelboFeedbackClient client(QList<double> delays = {0, 0, 0})
    {
        QuelboFeedbackClient::Settings s;
        s.endpoint = QUrl(QStringLiteral("https://analytics.example.com"));
        s.apiKey = QStringLiteral("key-123");
        s.identity = identity();
        // The transport is shared by the clients of a service, so its count covers them together.
        s.transport = transport;
        s.uuid = [] { return kRequest; };
        // No session is running, so bodies from these clients carry a null session id.
        s.sessionID = [] { return std::nullopt; };
        s.retryDelays = delays;
        return QuelboFeedbackClient(s);
    }
};
} // namespace

TEST(QuelboFeedbackClientTest, TwoAttachmentsReachTheServiceIntact)
{
    FeedbackService service;
    auto logger = std::make_shared<RecordingLogger>();
    const QuelboFeedbackClient client = service.client();
    // Bytes whose Base64 holds solidi, and a real image signature.
    QByteArray binary;
    // Runs through the 256 byte values sixteen times, so text handling that damages some byte,
    // such as zero or a newline, would be noticed.
    for (int i = 0; i < 4096; ++i)
        binary.append(char(i % 256));
    // Three 0xFF bytes encode as four solidi. The 8 signature bytes and the 4096 before make 4104,
    // a multiple of three, so these 300 bytes become exactly 400 solidi.
    binary.append(QByteArray(300, char(0xFF)));
    const QByteArray text = "Traceback (most recent call last):\n  File \"main.py\", line 1\n";
    const auto image = attachment(QStringLiteral("screen shot.png"), QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + binary);
    const auto log = attachment(QStringLiteral("run.log"), QStringLiteral("text/plain"), text);
    // Device model and channel are left out, so the channel expected below must come from the
    // identity.
    auto context = QuelboFeedbackContext::make(std::nullopt, std::nullopt,
                                              {{QStringLiteral("appVersion"), QuelboAnalyticsPropertyValue::string(QStringLiteral("x"))}});
    auto submission = client.makeSubmission(QStringLiteral("The editor froze"), {image, log}, false, *context);
    ASSERT_TRUE(submission);
    auto receipt = awaitFuture(client.send(*submission));
    ASSERT_TRUE(receipt) << describeAnalyticsFailure(receipt.error()).toStdString();
    EXPECT_EQ(receipt->feedbackID, kRequest);

    const auto requests = service.server.requests();
    // One accepted request ends the delivery; nothing is posted a second time.
    ASSERT_EQ(requests.size(), 1);
    const auto &r = requests.first();
    EXPECT_EQ(r.path, QByteArray("/f"));
    EXPECT_EQ(r.headers.value("x-api-key"), QByteArray("key-123"));
    EXPECT_EQ(r.headers.value("content-type"), QByteArray("application/json"));
    // Members sorted, solidi escaped, session null, no vendor identifier.
    EXPECT_TRUE(r.body.startsWith(R"({"attachments":[{"data_base64":")")) << r.body.left(60).toStdString();
    // In the raw string this is a backslash and a solidus. It has to be looked for in the raw
    // body, because parsing the JSON removes the escape.
    EXPECT_TRUE(r.body.contains(R"(\/)"));
    // A missing session is written as null and not left out, so the member is present in any case.
    EXPECT_TRUE(r.body.contains(R"("session_id":null)"));
    EXPECT_FALSE(r.body.contains("identifier_for_vendor"));
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    // The list is exact: a member added to or missing from the body fails here. QJsonObject
    // returns its keys sorted, so this says nothing about their order in the body itself.
    EXPECT_EQ(body.keys(), (QStringList{"attachments", "bundle_id", "client_context", "installation_id", "request_id",
                                        "session_id", "text", "user_id"}));
    EXPECT_EQ(body.value("request_id").toString(), uuidText(kRequest));
    EXPECT_EQ(body.value("user_id").toString(), kUser);
    EXPECT_EQ(body.value("text").toString(), QStringLiteral("The editor froze"));
    const QJsonObject clientContext = body.value("client_context").toObject();
    EXPECT_EQ(clientContext.value("platform").toString(), QStringLiteral("linux"));
    EXPECT_EQ(clientContext.value("distribution_channel").toString(), QStringLiteral("developer_id"));
    EXPECT_EQ(clientContext.value("custom_fields").toObject().keys(), QStringList{"appVersion"});
    const QJsonArray sent = body.value("attachments").toArray();
    ASSERT_EQ(sent.size(), 2);
    const QList<QuelboFeedbackAttachment> originals{image, log};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject a = sent[i].toObject();
        EXPECT_EQ(a.value("name").toString(), originals[i].name());
        EXPECT_EQ(a.value("type").toString(), originals[i].mimeType());
        // Strict decoding fails on a stray character. The default would skip it and could hide a
        // damaged body.
        EXPECT_EQ(QByteArray::fromBase64(a.value("data_base64").toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors),
                  originals[i].data());
    }
    EXPECT_TRUE(eventually([&] { return logger->lines().contains(QStringLiteral("info: Feedback accepted")); }));
    for (const auto &line : logger->lines())
        EXPECT_FALSE(line.contains(QStringLiteral("key-123")) || line.contains(QStringLiteral("froze")));
}

TEST(QuelboFeedbackClientTest, RepliesDecideRetryOrEnd)
{
    struct Case {
        QList<int> statuses;
        QString receiptStatus;
        QString receiptID;
        std::optional<QuelboFeedbackError> error;
        // Counts the first try too: one attempt means no retry, and four means that the three
        // retries were used up.
        int attempts;
    };
    const QString other = QStringLiteral("00000000-0000-4000-8000-000000000000");
    // Rate limiting, server errors and dropped connections are retried. Conflict, other refusals,
    // redirects and even 204 end at once, since only 200 and 201 bring a receipt. A receipt that
    // is wrong in its status, where letter case counts, or in its id is retried as well, and after
    // four attempts the error is about the receipt and not about exhausted retries.
    const QList<Case> cases{
        {{429, 429, 200}, QStringLiteral("ok"), {}, std::nullopt, 3},
        {{503}, QStringLiteral("ok"), {}, QuelboFeedbackError::make(Kind::retryExhausted), 4},
        {{0}, QStringLiteral("ok"), {}, QuelboFeedbackError::make(Kind::retryExhausted), 4}, // connection dropped
        {{409}, QStringLiteral("ok"), {}, QuelboFeedbackError::make(Kind::conflict), 1},
        {{413}, QStringLiteral("ok"), {}, QuelboFeedbackError::rejected(413), 1},
        {{400}, QStringLiteral("ok"), {}, QuelboFeedbackError::rejected(400), 1},
        {{302}, QStringLiteral("ok"), {}, QuelboFeedbackError::rejected(302), 1},
        {{204}, QStringLiteral("ok"), {}, QuelboFeedbackError::rejected(204), 1},
        {{200}, QStringLiteral("OK"), {}, QuelboFeedbackError::make(Kind::invalidReceipt), 4},
        {{200}, QStringLiteral("ok"), other, QuelboFeedbackError::make(Kind::invalidReceipt), 4},
    };
    for (const auto &c : cases) {
        // A new service for each case, because the statuses are used up and the count only grows.
        FeedbackService service;
        service.statuses = c.statuses;
        service.receiptStatus = c.receiptStatus;
        service.receiptID = c.receiptID;
        const auto client = service.client();
        auto submission = client.makeSubmission(QStringLiteral("hello"), {}, false, std::nullopt);
        auto result = awaitFuture(client.send(*submission));
        const QString label = QStringLiteral("%1 %2").arg(c.statuses.first()).arg(c.receiptStatus);
        if (c.error)
            EXPECT_EQ(result.error(), QuelboAnalyticsFailure(*c.error)) << label.toStdString();
        else
            EXPECT_TRUE(result) << label.toStdString();
        EXPECT_EQ(service.transport->count.load(), c.attempts) << label.toStdString();
        // Every attempt carries the same body.
        for (const auto &r : service.server.requests())
            EXPECT_EQ(r.body, service.server.requests().first().body);
    }
}

TEST(QuelboFeedbackClientTest, ReceiptCaseLogLinesAndNoRetries)
{
    FeedbackService service;
    service.upperCaseID = true;
    // Two separate clients are used here, one to prepare and one to send. That works because both
    // carry the same identity.
    EXPECT_TRUE(awaitFuture(service.client().send(*service.client().makeSubmission(QStringLiteral("hi"), {}, false, std::nullopt))));

    FeedbackService failing;
    failing.statuses = {503};
    auto logger = std::make_shared<RecordingLogger>();
    const auto client = failing.client();
    EXPECT_EQ(awaitFuture(client.send(*client.makeSubmission(QStringLiteral("hi"), {}, false, std::nullopt))).error(),
              feedbackError(Kind::retryExhausted));
    EXPECT_TRUE(eventually([&] { return logger->lines().size() == 8; }));
    EXPECT_EQ(logger->lines(), (QStringList{
        "debug: Sending feedback; attempt=1", "debug: Feedback retry scheduled",
        "debug: Sending feedback; attempt=2", "debug: Feedback retry scheduled",
        "debug: Sending feedback; attempt=3", "debug: Feedback retry scheduled",
        "debug: Sending feedback; attempt=4", "error: Feedback delivery failed"}));

    FeedbackService once;
    once.statuses = {503};
    // The empty braces pass an empty list of delays; they do not select the default of three.
    const auto single = once.client({});
    // With no retry allowed, the first 503 already ends in the exhausted error.
    EXPECT_EQ(awaitFuture(single.send(*single.makeSubmission(QStringLiteral("hi"), {}, false, std::nullopt))).error(),
              feedbackError(Kind::retryExhausted));
    EXPECT_EQ(once.server.requests().size(), 1);
}

TEST(QuelboFeedbackClientTest, OversizedBodyAndStaleSubmissionSendNothing)
{
    FeedbackService service;
    const auto client = service.client();
    // 15 MiB of 0xFF is Base64 made of solidi, each written escaped: over 22 MiB.
    const auto huge = attachment(QStringLiteral("big.png"), QStringLiteral("image/png"), QByteArray(15728640, char(0xFF)));
    auto submission = client.makeSubmission(QStringLiteral("big"), {huge}, false, std::nullopt);
    // Preparing succeeds, as exactly 15 MiB is within the limit on attachments. The size of the
    // finished body is a separate limit, checked when sending.
    ASSERT_TRUE(submission);
    // 15728640 bytes give 20971520 Base64 characters. Each is a solidus written as two bytes, so
    // the data alone takes 41943040 bytes.
    EXPECT_GT(QuelboFeedbackClient::encodeBody(*submission).size(), QuelboFeedbackClient::maximumRequestBytes);
    EXPECT_EQ(awaitFuture(client.send(*submission)).error(), feedbackError(Kind::requestTooLarge));

    auto prepared = client.makeSubmission(QStringLiteral("hi"), {}, false, std::nullopt);
    QuelboFeedbackClient::Settings s;
    s.endpoint = QUrl(QStringLiteral("https://analytics.example.com"));
    s.apiKey = QStringLiteral("key-123");
    s.identity = identity();
    // The only part of the identity that differs from the client that prepared the submission. It
    // stands for a user change between preparing and sending.
    s.identity.userID = QStringLiteral("9b2f6a40-0c1e-4b8e-9d3a-5f7c2e1a0b44");
    s.transport = std::make_shared<LoopbackTransport>(service.server);
    s.uuid = [] { return kRequest; };
    s.retryDelays = {};
    EXPECT_EQ(awaitFuture(QuelboFeedbackClient(s).send(*prepared)).error(), feedbackError(Kind::staleSubmission));
    // Asked at the end, so it covers both refusals: the body size and the identity are checked
    // before anything goes out.
    EXPECT_TRUE(service.server.requests().isEmpty());
}

TEST(QuelboFeedbackClientTest, A429IsTriedAgainAfterTheWaitItAsksForWhileTheMainThreadRuns)
{
    FeedbackService service;
    // The first request gets 429 and those after it 201, so two attempts are enough.
    service.statuses = {429, 201};
    // The value is in seconds, as Retry-After defines it.
    service.retryAfter = "1";
    // The client's own delays are nothing: any pause is the server's.
    const auto client = service.client({0, 0, 0});
    auto submission = client.makeSubmission(QStringLiteral("hello"), {}, false, std::nullopt);
    // A 1 ms timer on the main thread counts its turns while the retry
    // waits: a thread that slept through the wait would turn none.
    int turnsWhileWaiting = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // The handler appends to the arrivals, so the timer must hold the same lock to read them.
        QMutexLocker l(&service.lock);
        // Counts only while one request has arrived and more than 100 ms have passed since, so
        // turns taken during the first exchange do not count. The second arrival ends the
        // counting.
        if (service.arrivals.size() == 1 && service.clock.elapsed() - service.arrivals[0] > 100)
            ++turnsWhileWaiting;
    });
    probe.start();
    // The wait has to keep the event loop running, or the probe could not fire whatever the client
    // does.
    auto receipt = awaitFuture(client.send(*submission));
    probe.stop();
    ASSERT_TRUE(receipt) << describeAnalyticsFailure(receipt.error()).toStdString();
    // Exactly one retry: the wait was not filled with further attempts.
    EXPECT_EQ(service.transport->count.load(), 2);
    // Taken again for the direct reads below; the probe has been stopped, so it no longer asks for
    // this lock.
    QMutexLocker l(&service.lock);
    ASSERT_EQ(service.arrivals.size(), 2);
    EXPECT_GE(service.arrivals[1] - service.arrivals[0], 900); // timers may fire a little early
    EXPECT_GT(turnsWhileWaiting, 0) << "the main thread was held while the retry waited";
}

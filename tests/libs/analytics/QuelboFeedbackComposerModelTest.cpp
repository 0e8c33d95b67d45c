/*
 * Drives a feedback composer model against a loopback server and checks what a user of the
 * composer would see. The fixture answers the feedback route with a receipt that echoes the
 * request id, and its two atomics set the status and delay of later replies. Tests build models on
 * a configured facade, start an action, wait for its future and then read the state, the
 * attachments and the requests that arrived. The model allows three attachment slots and a byte
 * budget, keeps a failed submission for a retry and ignores actions while it is sending. A smaller
 * test covers the names given to preview files.
 */
#include "AnalyticsTestSupport.h"

#include "libs/analytics/QuelboFeedbackComposerModel.h"
#include "libs/analytics/QuelboFeedbackClipboard.h"
#include "libs/analytics/QuelboFeedbackAttachmentFile.h"
#include "support/TempHome.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
using State = QuelboFeedbackComposerState;
using Kind = QuelboFeedbackError::Kind;

// Failed states are compared by their user-facing text, so a test names the error kind and lets
// the error class supply the words.
QString describe(Kind kind) { return QuelboFeedbackError::make(kind).errorDescription(); }

// The result is dereferenced unchecked, so callers must pass a valid name and a size from 1 byte
// to 15 MiB; a size of 0 would be refused as an empty attachment.
QuelboFeedbackAttachment file(const QString &name, qint64 size = 3)
{
    return *QuelboFeedbackAttachment::make(name, QStringLiteral("text/plain"), QByteArray(size, 'x'));
}

class QuelboFeedbackComposerModelTest : public TempHomeTest, public LoopbackAnalytics {
protected:
    QuelboFeedbackComposerModelTest()
    {
        // The handler reads the atomics anew on each request, so a test can switch from 503 to 201
        // between two sends on the same model. The receipt repeats the id found in the request,
        // which is what makes a 201 count as accepted.
        server.route("POST", "/f", [this](const TestHttpServer::Request &r) {
            const int status = feedbackStatus.load();
            const QString id = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("request_id")).toString();
            const QJsonObject receipt{{QStringLiteral("status"), QStringLiteral("ok")},
                                      {QStringLiteral("feedback"), QJsonObject{{QStringLiteral("feedback_id"), id}}}};
            return TestHttpServer::Response{status, {}, QJsonDocument(receipt).toJson(), {}, 0, feedbackDelayMs.load()};
        });
    }
    // A facade with a diagnostic-log provider, so the logs switch exists.
    QuelboAnalytics &configured()
    {
        // Assigning here destroys the facade of an earlier call, so a reference obtained before
        // must not be used after calling this again.
        lite = make();
        QuelboAnalyticsConfiguration c = configuration();
        c.diagnosticLogProvider = []() -> QuelboAnalyticsResult<std::optional<QString>> { return QStringLiteral("started\n"); };
        // EXPECT is used because ASSERT returns no value and cannot compile in a function that
        // returns a reference.
        EXPECT_TRUE(awaitFuture(lite->configure(c)));
        return *lite;
    }
    // Keeps the feedback posts in order of arrival and drops requests to other paths, so the
    // counts below are about feedback alone.
    QList<TestHttpServer::Request> feedbackRequests() const
    {
        QList<TestHttpServer::Request> out;
        for (const auto &r : server.requests())
            if (r.path == "/f")
                out.append(r);
        return out;
    }

    std::atomic<int> feedbackStatus = 201;
    std::atomic<int> feedbackDelayMs = 0;
    // Declared last, so the facade is destroyed before the two atomics above it.
    std::unique_ptr<QuelboAnalytics> lite;
};
} // namespace

TEST_F(QuelboFeedbackComposerModelTest, SlotsLimitsAndWhatCanBeSent)
{
    QuelboAnalytics &client = configured();
    // Text made of white space alone counts as empty for sending, although the model accepts it.
    QuelboFeedbackComposerModel empty(client, QStringLiteral(" \n "), {}, true, std::nullopt);
    EXPECT_TRUE(empty.hasDiagnosticLogs());
    EXPECT_FALSE(empty.includeDiagnosticLogs()); // never on at the start
    EXPECT_FALSE(empty.canSend());
    empty.setText(QString(8000, QLatin1Char('t')));
    EXPECT_TRUE(empty.canSend());
    // The emoji lies outside the basic plane and takes two UTF-16 units: 7999 + 2 = 8001, one over
    // the limit, although there are only 8000 characters.
    empty.setText(QString(7999, QLatin1Char('t')) + QString::fromUcs4(U"\U0001F600", 1)); // 8001 units
    EXPECT_FALSE(empty.canSend());

    const QList<QuelboFeedbackAttachment> three{file("a.txt"), file("b.txt"), file("c.txt")};
    QuelboFeedbackComposerModel full(client, QStringLiteral("hi"), three, false, std::nullopt);
    EXPECT_EQ(full.remainingAttachmentSlots(), 0);
    // A log would need a slot of its own. With three files held none is left, so the switch stays
    // off.
    full.setIncludeDiagnosticLogs(true);
    EXPECT_FALSE(full.includeDiagnosticLogs());
    // The path need not exist: the failure is about the count, which shows that the slots are
    // checked before the file is opened.
    waitFor(full.importAttachments(QStringList{QStringLiteral("/x/y.txt")}));
    EXPECT_EQ(full.state(), State::failed(describe(Kind::tooManyAttachments)));
    // Clears the failed state. Without this the next check could pass on the error left by the
    // import, as both failures have the same text.
    full.contentDidChange();
    waitFor(full.pasteAttachments());
    EXPECT_EQ(full.state(), State::failed(describe(Kind::tooManyAttachments)));
    EXPECT_EQ(full.attachments().size(), 3);
    full.removeAttachment(3); // one past the end: nothing
    EXPECT_EQ(full.attachments().size(), 3);

    QuelboFeedbackComposerModel two(client, QStringLiteral("hi"), {three[0], three[1]}, false, std::nullopt);
    // The log reserves a slot as soon as the switch is on, before any log text is read: 3 - 2 - 1
    // = 0. Switching it off gives the slot back.
    two.setIncludeDiagnosticLogs(true);
    EXPECT_EQ(two.remainingAttachmentSlots(), 0);
    two.setIncludeDiagnosticLogs(false);
    EXPECT_EQ(two.remainingAttachmentSlots(), 1);

    // The constructor takes more files than can be sent. The model then refuses to send until the
    // user removes one, rather than dropping a file itself.
    QuelboFeedbackComposerModel four(client, QStringLiteral("hi"), three + QList{file("d.txt")}, false, std::nullopt);
    EXPECT_TRUE(four.exceedsAttachmentLimit());
    EXPECT_FALSE(four.canSend());
    four.removeAttachment(0);
    EXPECT_FALSE(four.exceedsAttachmentLimit());
    EXPECT_TRUE(four.canSend());
    EXPECT_EQ(four.attachments().first().name(), QStringLiteral("b.txt"));
}

TEST_F(QuelboFeedbackComposerModelTest, FailedSendIsRetriedWithTheSameRequestAndEditsPrepareAnew)
{
    QuelboFeedbackComposerModel model(configured(), QStringLiteral("It crashed"), {file("a.txt")}, false, std::nullopt);
    feedbackStatus = 503;
    waitFor(model.send());
    EXPECT_EQ(model.state(), State::failed(describe(Kind::retryExhausted)));
    ASSERT_TRUE(model.hasSubmission());
    const int attempts = int(feedbackRequests().size());
    // One first attempt and three retries, all answered with 503.
    EXPECT_EQ(attempts, 4);

    feedbackStatus = 201;
    waitFor(model.send());
    EXPECT_EQ(model.state(), State::sent());
    const auto requests = feedbackRequests();
    ASSERT_EQ(requests.size(), attempts + 1);
    // Comparing whole bodies proves more than comparing ids: the retry sends the kept submission
    // and does not build it again from the model.
    EXPECT_EQ(requests.last().body, requests.first().body); // the same submission, the same request id
    EXPECT_FALSE(model.canSend());
    // Sent is a final state here: a later edit neither returns the model to editing nor makes a
    // new submission.
    model.setText(QStringLiteral("more"));
    EXPECT_EQ(model.state(), State::sent());
    EXPECT_FALSE(model.hasSubmission());

    // After an edit a failed submission is prepared again, with a new id.
    QuelboFeedbackComposerModel edited(*lite, QStringLiteral("first"), {}, false, std::nullopt);
    feedbackStatus = 503;
    waitFor(edited.send());
    // Any request of the failed round would do, since its attempts share a body; the last one is
    // simply the nearest.
    const QByteArray firstBody = feedbackRequests().last().body;
    // An edit makes the kept submission out of date, so the model discards it and leaves the
    // failed state.
    edited.setText(QStringLiteral("second"));
    EXPECT_EQ(edited.state(), State::editing());
    EXPECT_FALSE(edited.hasSubmission());
    feedbackStatus = 201;
    waitFor(edited.send());
    // The ids are compared on their own because the bodies would differ anyway through the new
    // text.
    const auto id = [](const QByteArray &body) { return QJsonDocument::fromJson(body).object().value("request_id").toString(); };
    EXPECT_NE(id(feedbackRequests().last().body), id(firstBody));
}

TEST_F(QuelboFeedbackComposerModelTest, UnconfiguredFacadePreparesNothingAndBusyModelIgnoresActions)
{
    // Made but never configured, so there is no log provider and sending must fail before a
    // submission is prepared.
    auto unconfigured = make();
    QuelboFeedbackComposerModel refused(*unconfigured, QStringLiteral("hello"), {}, false, std::nullopt);
    EXPECT_FALSE(refused.hasDiagnosticLogs());
    waitFor(refused.send());
    EXPECT_EQ(refused.state(), State::failed(QuelboAnalyticsError::notConfigured().errorDescription()));
    EXPECT_FALSE(refused.hasSubmission());

    QuelboFeedbackComposerModel model(configured(), QStringLiteral("hello"), {file("a.txt")}, false, std::nullopt);
    // Holds the reply back long enough for the calls below to find the first send still running.
    feedbackDelayMs = 300;
    // The model is busy as soon as this returns, before the reply comes; the second call and the
    // actions after it depend on that.
    auto sending = model.send();
    auto second = model.send(); // finds the model busy
    EXPECT_TRUE(model.isBusy());
    model.removeAttachment(0);
    model.setIncludeDiagnosticLogs(true);
    model.contentDidChange();
    waitFor(model.importAttachments(QStringList{}));
    waitFor(model.preview(model.attachments().first()));
    EXPECT_EQ(model.attachments().size(), 1);
    EXPECT_FALSE(model.includeDiagnosticLogs());
    EXPECT_FALSE(model.previewPath());
    // Still sending shows that contentDidChange did not reset the state to editing in the middle
    // of a send.
    EXPECT_EQ(model.state(), State::sending());
    waitFor(sending);
    // The second future must finish too before the requests are counted, or a late duplicate post
    // could be missed.
    waitFor(second);
    EXPECT_EQ(model.state(), State::sent());
    EXPECT_EQ(feedbackRequests().size(), 1);
}

TEST_F(QuelboFeedbackComposerModelTest, ImportingChosenFilesWithinTheSlotsAndTheByteBudget)
{
    QTemporaryDir dir;
    // Returns the path of the new file. The QFile is closed when the lambda returns, so the bytes
    // are on disk before the model reads them.
    auto write = [&](const QString &name, qint64 size) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'z'));
        return f.fileName();
    };
    QuelboAnalytics &client = configured();
    QuelboFeedbackComposerModel model(client, QStringLiteral("hi"), {file("a.txt"), file("b.txt")}, false, std::nullopt);
    // Two files for one free slot: neither is taken. The import is all or nothing, not cut down to
    // what fits.
    waitFor(model.importAttachments(QStringList{write("one.txt", 5), write("two.txt", 5)}));
    EXPECT_EQ(model.state(), State::failed(describe(Kind::tooManyAttachments)));
    EXPECT_EQ(model.attachments().size(), 2);
    EXPECT_FALSE(model.isImporting());
    // An error in place of a list means the choice of files itself failed. The model shows its own
    // fixed sentence and not the text it was handed.
    waitFor(model.importAttachments(std::unexpected(QStringLiteral("no"))));
    EXPECT_EQ(model.state(), State::failed(QStringLiteral("The selected files could not be opened.")));
    model.contentDidChange();
    // An empty choice is no error and changes nothing.
    waitFor(model.importAttachments(QStringList{}));
    EXPECT_EQ(model.state(), State::editing());
    EXPECT_EQ(model.attachments().size(), 2);
    waitFor(model.importAttachments(QStringList{write("three.log", 5)}));
    EXPECT_EQ(model.state(), State::editing());
    ASSERT_EQ(model.attachments().size(), 3);
    EXPECT_EQ(model.attachments().last().name(), QStringLiteral("three.log"));

    // 10 MiB held: a 6 MiB file fails in the loader, a 6 MiB paste in the append.
    QuelboFeedbackComposerModel big(client, QStringLiteral("hi"), {file("held.txt", 10485760)}, false, std::nullopt);
    waitFor(big.importAttachments(QStringList{write("six.txt", 6 * 1048576)}));
    EXPECT_EQ(big.state(), State::failed(describe(Kind::attachmentsTooLarge)));
    // Replaces the clipboard reader with one that answers at once, so the size check in the
    // model's own append is reached without a real 6 MiB image.
    big.setClipboardReader([] {
        return QtFuture::makeReadyFuture(QuelboAnalyticsResult<QList<QuelboFeedbackAttachment>>(QList{file("six.png", 6 * 1048576)}));
    });
    big.contentDidChange();
    waitFor(big.pasteAttachments());
    EXPECT_EQ(big.state(), State::failed(describe(Kind::attachmentsTooLarge)));
    EXPECT_EQ(big.attachments().size(), 1);
    // 10485760 + 5242880 = 15728640, so the budget includes its upper bound. The import also works
    // straight from the failed state, with no contentDidChange before it.
    waitFor(big.importAttachments(QStringList{write("rest.txt", 5242880)})); // exactly 15 MiB in all
    EXPECT_EQ(big.attachments().size(), 2);
}

TEST_F(QuelboFeedbackComposerModelTest, PastingFromTheClipboard)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    QuelboFeedbackComposerModel model(configured(), QStringLiteral("hi"), {}, false, std::nullopt);

    // Plain text on the clipboard is not offered as an attachment, and pasting it explains what
    // can be pasted.
    clipboard->setText(QStringLiteral("just words"));
    EXPECT_FALSE(QuelboFeedbackClipboard::containsAttachment(clipboard->mimeData()));
    waitFor(model.pasteAttachments());
    EXPECT_EQ(model.state(), State::failed(QStringLiteral("Copy an image or PDF before pasting an attachment.")));

    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    clipboard->setImage(image);
    EXPECT_TRUE(QuelboFeedbackClipboard::containsAttachment(clipboard->mimeData()));
    waitFor(model.pasteAttachments());
    ASSERT_EQ(model.attachments().size(), 1);
    EXPECT_EQ(model.attachments()[0].name(), QStringLiteral("Attachment-1.png"));
    EXPECT_EQ(model.attachments()[0].mimeType(), QStringLiteral("image/png"));
    // Decoding the stored bytes shows that the pasted image was really encoded as PNG, not just
    // given that name and type.
    EXPECT_TRUE(QImage::fromData(model.attachments()[0].data(), "PNG").size() == QSize(8, 8));
    EXPECT_EQ(model.state(), State::editing());

    // PDF comes before PNG; numbering restarts on every paste.
    auto *both = new QMimeData;
    both->setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
    both->setData(QStringLiteral("application/pdf"), QByteArray("%PDF-1.4"));
    // The clipboard takes ownership of the mime data, so the test must not delete it or use it
    // after it is replaced.
    clipboard->setMimeData(both);
    waitFor(model.pasteAttachments());
    // Two formats of one copied item give one attachment, not two.
    ASSERT_EQ(model.attachments().size(), 2);
    EXPECT_EQ(model.attachments()[1].name(), QStringLiteral("Attachment-1.pdf"));
    EXPECT_EQ(model.attachments()[1].mimeType(), QStringLiteral("application/pdf"));

    QTemporaryDir dir;
    QList<QUrl> urls;
    for (int i = 0; i < 4; ++i) {
        QFile f(dir.filePath(QStringLiteral("%1.txt").arg(i)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        urls.append(QUrl::fromLocalFile(f.fileName()));
    }
    auto *files = new QMimeData;
    files->setUrls(urls);
    clipboard->setMimeData(files);
    // The reader is called directly because the model, with a single slot left, would refuse four
    // files by its own count. Here the limit of three is the reader's.
    auto four = QuelboFeedbackClipboard::attachments(clipboard->mimeData());
    waitFor(four);
    EXPECT_EQ(four.result().error(), QuelboAnalyticsFailure(QuelboFeedbackError::make(Kind::tooManyAttachments)));
    auto *one = new QMimeData;
    one->setUrls({urls[0]});
    clipboard->setMimeData(one);
    waitFor(model.pasteAttachments());
    ASSERT_EQ(model.attachments().size(), 3);
    // A copied file keeps its own name; the numbered names are for bare image or PDF data.
    EXPECT_EQ(model.attachments()[2].name(), QStringLiteral("0.txt"));
    // The clipboard is shared by the whole process, so it is emptied to keep later tests from
    // finding these files.
    clipboard->clear();
}

// The extension follows the type: shot.PNG becomes shot.png, while report.final.pdf keeps its
// inner dot. Names that mean a folder, such as "..", give way to a plain one, and an unknown type
// falls back to txt.
TEST(QuelboFeedbackAttachmentFileTest, FileNames)
{
    struct Case { QString name; QString type; QString file; };
    const QList<Case> cases{
        {QStringLiteral("report.final.pdf"), QStringLiteral("application/pdf"), QStringLiteral("report.final.pdf")},
        {QStringLiteral("shot.PNG"), QStringLiteral("image/png"), QStringLiteral("shot.png")},
        {QStringLiteral("."), QStringLiteral("text/plain"), QStringLiteral("Attachment.txt")},
        {QStringLiteral(".."), QStringLiteral("text/plain"), QStringLiteral("Attachment.txt")},
        {QStringLiteral("notes"), QStringLiteral("application/x-not-a-known-type"), QStringLiteral("notes.txt")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboFeedbackAttachmentFile::fileName(c.name, c.type), c.file) << c.name.toStdString();
}

TEST_F(QuelboFeedbackComposerModelTest, PreviewCopiesArePrivateAndRemoved)
{
    QTemporaryDir root;
    QuelboFeedbackComposerModel model(configured(), QStringLiteral("hi"), {}, false, std::nullopt);
    // Keeps the preview folders inside a temporary directory, which lets the end of the test list
    // everything left behind.
    model.setPreviewRoot(root.path());
    const auto pdf = *QuelboFeedbackAttachment::make(QStringLiteral("report.final.pdf"), QStringLiteral("application/pdf"), "%PDF");
    waitFor(model.preview(pdf));
    ASSERT_TRUE(model.previewPath());
    const QFileInfo first(*model.previewPath());
    EXPECT_EQ(first.fileName(), QStringLiteral("report.final.pdf"));
    EXPECT_TRUE(first.dir().dirName().startsWith(QStringLiteral("MivraFeedbackPreview-")));
    const auto folderMode = QFileInfo(first.dir().path()).permissions();
    // The mask is needed because Qt can also report the rights of the current user next to those
    // of the owner.
    EXPECT_EQ(folderMode & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // In Qt's permission flags 0x0070 is the group and 0x0007 is the others.
    EXPECT_EQ(int(folderMode & 0x0077), 0) << "no access for the group or others";
    QFile copy(first.filePath());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("%PDF"));

    // A new preview removes the folder of the one before, so at most one copy exists at a time.
    waitFor(model.preview(file("b.txt")));
    EXPECT_FALSE(first.dir().exists()); // replaced
    const QString second = QFileInfo(*model.previewPath()).path();
    EXPECT_TRUE(QFileInfo::exists(second));
    model.clearPreview();
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(model.previewPath());

    // A root that cannot hold folders: the preview fails and leaves nothing.
    QFile blocker(root.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The root is now a regular file, so no folder can be created below it.
    model.setPreviewRoot(blocker.fileName());
    waitFor(model.preview(pdf));
    EXPECT_EQ(model.state(), State::failed(QStringLiteral("The attachment could not be previewed. Please try again.")));
    EXPECT_FALSE(model.isPreparingPreview());
    // Only the blocker remains, which shows that the two earlier previews and the failed one left
    // no folder.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"not-a-folder"});
}

/*
 * Drives the feedback view as a user would, with key presses, clicks and the clipboard, while its
 * library talks to a local HTTP server run by the fixture. A test opens a view through view(),
 * acts on it, then checks both the widgets and the model behind them. Outcomes that arrive later
 * are awaited with waitUntil(), which keeps the event loop turning. The server's status and delay
 * are fixture fields, so a test sets them before a send to choose a failure, a success or a slow
 * answer.
 */
#include "tests/libs/analytics/AnalyticsTestSupport.h"

#include "apps/quelbo/feedback/QuelboFeedbackAttachmentChip.h"
#include "apps/quelbo/feedback/QuelboFeedbackTextEdit.h"
#include "apps/quelbo/feedback/QuelboFeedbackView.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QBuffer>
#include <QStyle>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
using State = QuelboFeedbackComposerState;

// The result of make() is dereferenced without a check, so a caller must pass a name, type and
// content that make() accepts.
QuelboFeedbackAttachment attachment(const QString &name, const QString &type = QStringLiteral("text/plain"),
                                   const QByteArray &data = "hello")
{
    return *QuelboFeedbackAttachment::make(name, type, data);
}

// Encodes a real picture instead of using a few stand-alone bytes, because the tests have it
// recognised as image/png, previewed and drawn. The buffer has to be open before save() can write
// to it.
QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(QColor(40, 120, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives each test a configured library whose feedback posts end at the loopback server. The route
// is set up before the library is configured, so a post finds its answer from the start.
class QuelboFeedbackViewTest : public TempHomeTest, public LoopbackAnalytics {
protected:
    QuelboFeedbackViewTest()
    {
        server.route("POST", "/f", [this](const TestHttpServer::Request &r) {
            // The receipt repeats the id the request carried, so it matches whichever send it
            // answers. The body is the same for each status; a test makes a send fail through
            // feedbackStatus alone.
            const QString id = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("request_id")).toString();
            const QJsonObject receipt{{QStringLiteral("status"), QStringLiteral("ok")},
                                      {QStringLiteral("feedback"), QJsonObject{{QStringLiteral("feedback_id"), id}}}};
            return TestHttpServer::Response{feedbackStatus.load(), {}, QJsonDocument(receipt).toJson(), {}, 0, feedbackDelayMs.load()};
        });
        lite = make();
        QuelboAnalyticsConfiguration c = configuration();
        // A fixed log text stands in for the application's own, so the result does not depend on
        // what was logged before.
        c.diagnosticLogProvider = []() -> QuelboAnalyticsResult<std::optional<QString>> { return QStringLiteral("log\n"); };
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and a
        // constructor can't do that.
        EXPECT_TRUE(awaitFuture(lite->configure(c)));
    }
    // Opens a view that is already shown, since isVisible() is false for every child of a hidden
    // window and the tests lean on it. The view works on the fixture's library, so it must be gone
    // before the fixture is; the tests hold it in a local variable.
    std::unique_ptr<QuelboFeedbackView> view(const QList<QuelboFeedbackAttachment> &attachments = {},
                                            const std::optional<QString> &account = std::nullopt,
                                            std::function<void()> onDismiss = {})
    {
        auto v = std::make_unique<QuelboFeedbackView>(*lite, QString(), attachments, false, account, std::nullopt,
                                                     std::move(onDismiss));
        v->resize(780, 620);
        v->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(v.get()));
        return v;
    }

    // Atomic because the route's handler reads these while answering, which need not happen on the
    // test's thread.
    std::atomic<int> feedbackStatus = 201;
    std::atomic<int> feedbackDelayMs = 0;
    // Declared last and so destroyed first, while the inherited server still exists.
    std::unique_ptr<QuelboAnalytics> lite;
};

// Processes events until the condition holds, for at most 30 seconds. A timeout is recorded as a
// failure but doesn't stop the test, so the lines after it still run.
void waitUntil(const std::function<bool()> &condition)
{
    EXPECT_TRUE(QTest::qWaitFor(condition, 30000));
}
} // namespace

TEST_F(QuelboFeedbackViewTest, AccountRowPlaceholderAndCounter)
{
    // isHidden() asks whether the row itself was hidden, whatever the state of its window. A name
    // of only white space counts as no account.
    EXPECT_TRUE(view({}, QStringLiteral(" \n "))->accountRow()->isHidden());
    auto v = view({}, QStringLiteral("  Ada Lovelace "));
    EXPECT_FALSE(v->accountRow()->isHidden());
    EXPECT_TRUE(v->accountRow()->findChildren<QLabel *>().last()->text() == QStringLiteral("Account: Ada Lovelace"));

    EXPECT_TRUE(v->placeholder()->isVisible());
    // Focus alone hides the placeholder, with the text still empty. It comes back only when the
    // field is both empty and left, which the steps below go through one by one.
    v->editor()->setFocus();
    waitUntil([&] { return v->editor()->hasFocus(); });
    EXPECT_FALSE(v->placeholder()->isVisible());
    QTest::keyClicks(v->editor(), QStringLiteral("a"));
    EXPECT_EQ(v->model().text(), QStringLiteral("a"));
    QTest::keyClick(v->editor(), Qt::Key_Backspace);
    EXPECT_EQ(v->model().text(), QString());
    EXPECT_FALSE(v->placeholder()->isVisible()); // still focused
    v->addAttachmentButton()->setFocus(); // leaving the message field
    waitUntil([&] { return v->placeholder()->isVisible(); });

    v->editor()->setPlainText(QString(7000, QLatin1Char('x')));
    EXPECT_FALSE(v->lengthCounter()->isVisible());
    EXPECT_TRUE(v->sendButton()->isEnabled());
    v->editor()->setPlainText(QString(7001, QLatin1Char('x')));
    EXPECT_TRUE(v->lengthCounter()->isVisible());
    EXPECT_EQ(v->lengthCounter()->text(), QStringLiteral("7001 / 8000"));
    // Taken at 7001 characters, where the counter shows but the limit isn't passed, so the
    // comparison below catches the change of colour at 8001.
    const QColor secondary = v->lengthCounter()->palette().color(QPalette::WindowText);
    v->editor()->setPlainText(QString(8001, QLatin1Char('x')));
    EXPECT_NE(v->lengthCounter()->palette().color(QPalette::WindowText), secondary); // red now
    EXPECT_FALSE(v->sendButton()->isEnabled());
    // Three spaces are text to the editor but not a message, so sending stays off.
    v->editor()->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(v->sendButton()->isEnabled());
}

TEST_F(QuelboFeedbackViewTest, AttachmentLimitsLogsSwitchAndRemoval)
{
    // One more than the three attachments allowed. The view takes them all and blocks sending
    // until one is removed, instead of dropping the extra one.
    const QList<QuelboFeedbackAttachment> four{attachment("a.txt"), attachment("b.txt"), attachment("c.txt"), attachment("d.txt")};
    auto v = view(four);
    v->editor()->setPlainText(QStringLiteral("Four things"));
    EXPECT_EQ(v->attachmentChips().size(), 4);
    EXPECT_TRUE(v->limitWarning()->isVisible());
    EXPECT_FALSE(v->sendButton()->isEnabled());
    EXPECT_FALSE(v->addAttachmentButton()->isEnabled());
    EXPECT_FALSE(v->logsToggle()->isEnabled());
    auto *chip = qobject_cast<QuelboFeedbackAttachmentChip *>(v->attachmentChips().first());
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->removeButton()->accessibleName(), QStringLiteral("Remove a.txt"));
    EXPECT_EQ(chip->previewButton()->accessibleName(), QStringLiteral("Preview a.txt"));
    QTest::mouseClick(chip->removeButton(), Qt::LeftButton);
    // The chips follow the model after the click, so the count is awaited before anything reads
    // the new first attachment.
    waitUntil([&] { return v->attachmentChips().size() == 3; });
    EXPECT_EQ(v->model().attachments().first().name(), QStringLiteral("b.txt"));
    EXPECT_FALSE(v->limitWarning()->isVisible());
    EXPECT_TRUE(v->sendButton()->isEnabled());
    EXPECT_FALSE(v->logsToggle()->isEnabled()); // off, and three attachments

    // The chip is fetched again because the first removal may have replaced the widgets; the
    // earlier pointer must not be reused.
    QTest::mouseClick(qobject_cast<QuelboFeedbackAttachmentChip *>(v->attachmentChips().first())->removeButton(), Qt::LeftButton);
    waitUntil([&] { return v->attachmentChips().size() == 2; });
    EXPECT_TRUE(v->logsToggle()->isEnabled());
    // Clicks near the left edge, on the box itself. A check box reacts only over its box and
    // label, and the centre of a wide one can lie beyond both.
    QTest::mouseClick(v->logsToggle(), Qt::LeftButton, {}, QPoint(8, v->logsToggle()->height() / 2));
    EXPECT_TRUE(v->model().includeDiagnosticLogs());
    // Two attachments and the logs fill the three places.
    EXPECT_FALSE(v->addAttachmentButton()->isEnabled()); // no place left
    EXPECT_TRUE(v->logsToggle()->isEnabled());           // but the logs can go again
}

TEST_F(QuelboFeedbackViewTest, FailedSendOffersRetryAndSentDismissesOnce)
{
    // Both ways of reporting the end write to one list, so the check below sees their order as
    // well as their number. The list is declared before the view and outlives it.
    QStringList calls;
    auto v = view({}, std::nullopt, [&calls] { calls.append(QStringLiteral("onDismiss")); });
    QObject::connect(v.get(), &QuelboFeedbackView::dismissRequested, [&calls] { calls.append(QStringLiteral("dismiss")); });
    QTest::keyClicks(v->editor(), QStringLiteral("The run button does nothing"));
    feedbackStatus = 503;
    QTest::mouseClick(v->sendButton(), Qt::LeftButton);
    // The failed state comes only after the library has given up its retries, hence a wait and not
    // a direct check.
    waitUntil([&] { return v->model().state().kind == State::Kind::failed; });
    EXPECT_TRUE(v->failureLine()->isVisible());
    EXPECT_EQ(v->failureText()->text(), QStringLiteral("Feedback could not be delivered after bounded retries."));
    EXPECT_EQ(v->sendButton()->text(), QStringLiteral("Retry"));
    EXPECT_EQ(v->editor()->toPlainText(), QStringLiteral("The run button does nothing"));
    // One more character makes this a different message from the one that failed: the button goes
    // back from Retry to Send and the failure line disappears.
    QTest::keyClicks(v->editor(), QStringLiteral("!"));
    EXPECT_EQ(v->sendButton()->text(), QStringLiteral("Send"));
    EXPECT_FALSE(v->failureLine()->isVisible());

    feedbackStatus = 201;
    // The delay keeps the request open for 300 ms, long enough for the checks of the busy state to
    // run before the answer arrives.
    feedbackDelayMs = 300;
    QTest::mouseClick(v->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(v->busyIndicator()->isVisible());
    EXPECT_FALSE(v->editor()->isEnabled());
    // The host cannot close the composer while it sends.
    QCloseEvent close;
    QApplication::sendEvent(v->window(), &close);
    EXPECT_FALSE(close.isAccepted());
    waitUntil([&] { return v->model().state() == State::sent(); });
    // One callback and one signal, in that order; a second dismissal would make the list longer
    // and fail here.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("onDismiss"), QStringLiteral("dismiss")}));
    EXPECT_FALSE(v->sendButton()->isVisible());
    EXPECT_FALSE(v->editor()->isEnabled());
}

TEST_F(QuelboFeedbackViewTest, PastingInTheMessageAddsAttachmentsAndTextStaysText)
{
    auto v = view();
    v->editor()->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted words"));
    QTest::keyClick(v->editor(), Qt::Key_V, Qt::ControlModifier);
    // Pasted text is in the model as soon as the key press returns, while the pasted image further
    // down is awaited.
    EXPECT_EQ(v->model().text(), QStringLiteral("pasted words"));
    EXPECT_TRUE(v->model().attachments().isEmpty());

    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::green);
    // Setting the image replaces the words on the clipboard, so the same shortcut now has only a
    // picture to paste.
    QGuiApplication::clipboard()->setImage(image);
    QTest::keyClick(v->editor(), Qt::Key_V, Qt::ControlModifier);
    waitUntil([&] { return v->attachmentChips().size() == 1; });
    // A clipboard image has no file name, so one is made up with a number and the extension of its
    // type.
    EXPECT_EQ(v->model().attachments().first().name(), QStringLiteral("Attachment-1.png"));
    EXPECT_EQ(v->model().text(), QStringLiteral("pasted words"));

    // "Paste Attachment" with only text on the clipboard says what to copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    v->pasteAttachment();
    waitUntil([&] { return v->failureLine()->isVisible(); });
    EXPECT_EQ(v->failureText()->text(), QStringLiteral("Copy an image or PDF before pasting an attachment."));
    // The clipboard is shared by the whole process, so nothing is left on it for a later test.
    QGuiApplication::clipboard()->clear();
}

TEST_F(QuelboFeedbackViewTest, ChoosingFilesAndPreviews)
{
    // Holds both the file to choose and the preview copies, and is declared before the view so
    // that it is removed after it.
    QTemporaryDir dir;
    QFile png(dir.filePath(QStringLiteral("screen.png")));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(pngBytes());
    png.close();
    auto v = view({attachment(QStringLiteral("report.final.pdf"), QStringLiteral("application/pdf"), "%PDF-1.4")});
    // Takes the place of the file dialog, which would wait for a user. It hands back only a path,
    // so the type checked below has to be found by the model.
    v->setFileChooser([&](QWidget *) -> QuelboFeedbackComposerModel::ChooserResult { return QStringList{png.fileName()}; });
    QStringList opened;
    // Records the path instead of starting a program; returning true reports that the file was
    // opened.
    v->setExternalViewer([&opened](const QString &path) {
        opened.append(path);
        return true;
    });
    // Set before the first preview, so that both copies are made under this folder and the last
    // check can look at all that is left.
    v->model().setPreviewRoot(dir.filePath(QStringLiteral("previews")));
    v->chooseFiles();
    waitUntil([&] { return v->attachmentChips().size() == 2; });
    EXPECT_EQ(v->model().attachments()[1].mimeType(), QStringLiteral("image/png"));

    // A PDF goes to the desktop's viewer as a private copy.
    QTest::mouseClick(qobject_cast<QuelboFeedbackAttachmentChip *>(v->attachmentChips()[0])->previewButton(), Qt::LeftButton);
    waitUntil([&] { return opened.size() == 1; });
    EXPECT_EQ(QFileInfo(opened[0]).fileName(), QStringLiteral("report.final.pdf"));
    EXPECT_TRUE(QFileInfo::exists(opened[0]));

    // An image is shown in the application; closing it removes its copy,
    // and the PDF copy went when the image copy replaced it.
    QTest::mouseClick(qobject_cast<QuelboFeedbackAttachmentChip *>(v->attachmentChips()[1])->previewButton(), Qt::LeftButton);
    waitUntil([&] { return v->imagePreview() != nullptr; });
    // There is one preview copy at a time: making the image's copy removed the PDF's.
    EXPECT_FALSE(QFileInfo::exists(opened[0]));
    // Copied out while the preview is open, because closing it empties previewPath() and the check
    // on the file still needs the name.
    const QString imageCopy = *v->model().previewPath();
    EXPECT_TRUE(QFileInfo::exists(imageCopy));
    v->imagePreview()->close();
    waitUntil([&] { return !v->model().previewPath(); });
    EXPECT_FALSE(QFileInfo::exists(imageCopy));
    // isEmpty() counts folders as well as files, so a folder made to hold a copy has to be gone
    // too.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("previews"))).isEmpty());
}

TEST_F(QuelboFeedbackViewTest, UnconfiguredLibrarySaysSoAtOnce)
{
    // Made but never configured. The notice is checked right after show() with no wait, so the
    // view must decide on it while it is being built or shown.
    auto unconfigured = make();
    QuelboFeedbackView v(*unconfigured, QString(), {}, false, std::nullopt, std::nullopt, {});
    v.show();
    EXPECT_TRUE(v.notConfiguredNotice()->isVisible());
    EXPECT_FALSE(v.logsToggle()->isVisible());
    auto configuredView = view();
    EXPECT_FALSE(configuredView->notConfiguredNotice()->isVisible());
}

// Renders the screen's states, light and dark; QUELBO_SCREENSHOT_DIR keeps
// the pictures for a look.
TEST_F(QuelboFeedbackViewTest, RendersItsStatesLightAndDark)
{
    // Used when the variable is unset; the pictures are then deleted with it when the test ends.
    QTemporaryDir scratch;
    const QString folder = qEnvironmentVariableIsEmpty("QUELBO_SCREENSHOT_DIR") ? scratch.path()
                                                                               : qEnvironmentVariable("QUELBO_SCREENSHOT_DIR");
    // Sets one named style so the pictures don't vary with the desktop's own. The application
    // takes ownership of it.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const bool dark : {false, true}) {
        if (dark)
            QuelboThemeManager::applyDarkAppearance();
        else
            QApplication::setPalette(QApplication::style()->standardPalette());
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The views are made after the palette is set, inside the loop, so each round builds them
        // in its own appearance.
        auto empty = view({}, QStringLiteral("ada@example.com"));
        auto full = view({attachment(QStringLiteral("screen shot of the run output window.png"), QStringLiteral("image/png"), pngBytes()),
                          attachment(QStringLiteral("report.final.pdf"), QStringLiteral("application/pdf"), QByteArray(240000, 'p')),
                          attachment(QStringLiteral("trace.log"), QStringLiteral("text/plain"), QByteArray(5300, 'l'))});
        full->editor()->setPlainText(QStringLiteral("When I run main.py the console stays empty and the Stop button never "
                                                    "turns active.\n\nSteps: open the project, press Run."));
        // Handles pending events first, so that layout and text changes are in the picture. The
        // name and the appearance form the file name, for example feedback-empty-light.png.
        const auto shoot = [&](QWidget *w, const QString &name) {
            QCoreApplication::processEvents();
            const QPixmap picture = w->grab();
            EXPECT_FALSE(picture.isNull());
            EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("feedback-%1-%2.png").arg(name, suffix))));
        };
        shoot(empty.get(), QStringLiteral("empty"));
        shoot(full.get(), QStringLiteral("attachments"));
        feedbackStatus = 400;
        full->model().send();
        waitUntil([&] { return full->failureLine()->isVisible(); });
        shoot(full.get(), QStringLiteral("failed"));
        // Breaks both limits at once, with four attachments and 8001 characters, so both warnings
        // are in one picture.
        auto longText = view({attachment(QStringLiteral("a.txt")), attachment(QStringLiteral("b.txt")),
                              attachment(QStringLiteral("c.txt")), attachment(QStringLiteral("d.txt"))});
        longText->editor()->setPlainText(QString(8001, QLatin1Char('x')));
        shoot(longText.get(), QStringLiteral("limits"));
        feedbackStatus = 201;
    }
    // The palette belongs to the application, so the dark one would otherwise stay for the tests
    // that follow.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

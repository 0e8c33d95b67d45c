#include "HelperArchives.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "HelperSetupTestSupport.h"
#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdateCoordinator.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include <csignal>

using State = QuelboHelperInstallerDownload::State;

namespace {

// The model against the loopback server as the release host, with a
// scripted answer to "where to save" and a Helper start that only counts.
class InstallerDownloadTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        program = "#!/bin/sh\nexit 0\n";
        ASSERT_TRUE(writeTarGz(home.path() + QStringLiteral("/release.tar.gz"), {{"quelbo-helper", '0', program}}));
        archive = readAll(home.path() + QStringLiteral("/release.tar.gz"));
        installed = home.dataHome() + QStringLiteral("/QuelboHelper/bin/quelbo-helper");
        destination = home.path() + QStringLiteral("/Downloads/QuelboHelper-1.2.0.tar.gz");
        QDir().mkpath(home.path() + QStringLiteral("/Downloads"));
        QDir().mkpath(home.path() + QStringLiteral("/tmp"));
    }

    QuelboHelperInstallerDownload::Services services()
    {
        QuelboHelperInstallerDownload::Services s;
        s.chooseDestination = [this](const QString &suggested, std::function<void(std::optional<QString>)> answer) {
            suggestions.append(suggested);
            if (holdTheQuestion)
                heldAnswer = std::move(answer);
            else
                answer(chosen);
        };
        s.startHelper = [this] {
            ++starts;
            return QtConcurrent::run([] { return true; });
        };
        s.installedProgramPath = installed;
        s.temporaryRoot = home.path() + QStringLiteral("/tmp");
        s.downloadsFolder = home.path() + QStringLiteral("/Downloads");
        s.idleTimeoutMs = 3000;
        return s;
    }

    QuelboHelperWire::HelperRelease release(const QString &path = QStringLiteral("/releases/h.tar.gz")) const
    {
        QuelboHelperWire::HelperRelease r;
        r.version = QStringLiteral("1.2.0");
        r.sha256 = sha256Of(archive);
        r.size = archive.size();
        r.downloadURL = server.url(path);
        return r;
    }

    // Waits until nothing runs and gives the state then.
    State settled(QuelboHelperInstallerDownload &download)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !download.isBusy(); }, 30000));
        return download.state();
    }

    bool temporaryFolderIsEmpty() const { return QDir(home.path() + QStringLiteral("/tmp")).isEmpty(); }

    TestHttpServer server;
    QByteArray program;
    QByteArray archive;
    QString installed;
    QString destination;
    std::optional<QString> chosen;
    QStringList suggestions;
    bool holdTheQuestion = false;
    std::function<void(std::optional<QString>)> heldAnswer;
    int starts = 0;
};

} // namespace

TEST_F(InstallerDownloadTest, AGoodReleaseIsKeptInstalledAndStarted)
{
    server.route("GET", "/releases/h.tar.gz", TestHttpServer::Response{200, {}, archive});
    chosen = destination;
    QuelboHelperInstallerDownload download(services());
    QList<double> fractions;
    QObject::connect(&download, &QuelboHelperInstallerDownload::changed, [&] {
        if (fractions.isEmpty() || fractions.last() != download.state().progress)
            fractions.append(download.state().progress);
    });
    std::optional<bool> destinationChosen;
    download.start(release(), [&](bool yes) { destinationChosen = yes; });
    const State end = settled(download);
    EXPECT_EQ(suggestions, QStringList{home.path() + QStringLiteral("/Downloads/QuelboHelper-1.2.0.tar.gz")});
    EXPECT_EQ(destinationChosen, true);
    EXPECT_EQ(end.errorMessage, std::nullopt);
    EXPECT_EQ(end.installerPath, destination);
    EXPECT_EQ(end.progress, 1.0);
    EXPECT_TRUE(end.hasOpenedInstaller);
    EXPECT_EQ(end.statusMessage, QuelboHelperInstallerDownload::installedText());
    EXPECT_EQ(readAll(destination), archive);
    EXPECT_EQ(readAll(installed), program);
    EXPECT_TRUE(QFileInfo(installed).isExecutable());
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(temporaryFolderIsEmpty()) << "no download or unpacked copy left behind";
    EXPECT_FALSE(fractions.isEmpty());

    // Installed again from the kept archive, without a download.
    server.clearRequests();
    QFile::remove(installed);
    download.openInstaller();
    EXPECT_EQ(download.state().statusMessage, QStringLiteral("Installing the verified Helper\u2026"));
    EXPECT_TRUE(download.state().isOpening);
    settled(download);
    EXPECT_EQ(readAll(installed), program);
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(server.requests().isEmpty());
}

// Every way a download can fail ends with its message, keeps nothing of the
// download and leaves the installed Helper as it was.
TEST_F(InstallerDownloadTest, AFailedDownloadSaysWhyAndLeavesTheInstalledHelperAlone)
{
    const QString invalidResponse = QStringLiteral("The Helper download server returned an invalid response. Try again later.");
    TestHttpServer::Response midBody{200};
    midBody.chunks = {archive.left(archive.size() / 2)};
    midBody.closeMidBody = true;
    TestHttpServer::Response noLength{200};
    noLength.chunks = {archive.left(10), archive.mid(10) + "extra"};
    TestHttpServer::Response silent{200};
    silent.delayMs = 6000;
    const struct {
        const char *name;
        QByteArray path;
        TestHttpServer::Response response;
        std::function<void(QuelboHelperWire::HelperRelease &)> change;
        std::optional<QString> message; // nothing: any text naming the transfer's failure
    } cases[] = {
        {"404", "/missing", TestHttpServer::Response{404, {}, "not here"}, {}, invalidResponse},
        {"500", "/broken", TestHttpServer::Response{500, {}, "oops"}, {}, invalidResponse},
        {"one byte short", "/short", TestHttpServer::Response{200, {}, archive.chopped(1)}, {},
         QStringLiteral("The Helper download is incomplete (expected %1 bytes, received %2). Download it again.")
             .arg(archive.size()).arg(archive.size() - 1)},
        {"one byte long", "/long", TestHttpServer::Response{200, {}, archive + 'x'}, {},
         QStringLiteral("The Helper download is incomplete (expected %1 bytes, received %2). Download it again.")
             .arg(archive.size()).arg(archive.size() + 1)},
        {"no length and too long", "/chunked", noLength, {},
         QStringLiteral("The Helper download is incomplete (expected %1 bytes, received %2). Download it again.")
             .arg(archive.size()).arg(archive.size() + 5)},
        {"wrong digest", "/digest", TestHttpServer::Response{200, {}, archive},
         [](QuelboHelperWire::HelperRelease &r) { r.sha256 = QString(64, QLatin1Char('0')); },
         QStringLiteral("The Helper download failed SHA-256 verification and was removed. Download it again.")},
        {"stops mid-body", "/cut", midBody, {}, std::nullopt},
        {"sends nothing", "/silent", silent, {}, std::nullopt},
    };
    QDir().mkpath(QFileInfo(installed).absolutePath());
    QFile old(installed);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the installed Helper");
    old.close();
    chosen = destination;
    for (const auto &c : cases) {
        server.route("GET", c.path, c.response);
        QuelboHelperInstallerDownload download(services());
        QuelboHelperWire::HelperRelease r = release(QString::fromLatin1(c.path));
        if (c.change)
            c.change(r);
        download.start(r);
        const State end = settled(download);
        ASSERT_TRUE(end.errorMessage.has_value()) << c.name;
        if (c.message) {
            EXPECT_EQ(end.errorMessage, c.message) << c.name;
        }
        EXPECT_EQ(end.statusMessage, std::nullopt) << c.name;
        EXPECT_EQ(end.installerPath, std::nullopt) << c.name;
        EXPECT_FALSE(end.hasOpenedInstaller) << c.name;
        EXPECT_FALSE(QFileInfo::exists(destination)) << c.name;
        EXPECT_EQ(readAll(installed), QByteArray("the installed Helper")) << c.name;
        EXPECT_TRUE(temporaryFolderIsEmpty()) << c.name;
    }
    EXPECT_EQ(starts, 0);
}

// An archive that passes its checks but holds something else is refused
// when installing; the archive stays so the user can see it.
TEST_F(InstallerDownloadTest, AnArchiveWithAnythingButTheProgramInstallsNothing)
{
    const struct {
        const char *name;
        QList<ArchiveMember> members;
    } cases[] = {
        {"a climb out", {{"../quelbo-helper", '0', "x"}}},
        {"an absolute name", {{"/usr/bin/quelbo-helper", '0', "x"}}},
        {"a link", {{"quelbo-helper", '2', {}, "/bin/sh"}}},
    };
    chosen = destination;
    QList<ArchiveToWrite> archives;
    for (const auto &c : cases)
        archives.append({home.path() + QStringLiteral("/bad-%1.tar.gz").arg(archives.size()), c.members});
    ASSERT_TRUE(writeTarGzs(archives));
    for (const auto &c : cases) {
        archive = readAll(archives.takeFirst().path);
        server.route("GET", "/bad", TestHttpServer::Response{200, {}, archive});
        QuelboHelperInstallerDownload download(services());
        download.start(release(QStringLiteral("/bad")));
        const State end = settled(download);
        ASSERT_TRUE(end.errorMessage.has_value()) << c.name;
        EXPECT_TRUE(end.errorMessage->contains(QStringLiteral("Nothing was installed"))) << end.errorMessage->toStdString();
        EXPECT_EQ(end.installerPath, destination) << c.name << ": kept, so it can be tried again";
        EXPECT_FALSE(QFileInfo::exists(installed)) << c.name;
        EXPECT_TRUE(temporaryFolderIsEmpty()) << c.name;
    }
    EXPECT_EQ(starts, 0);
}

TEST_F(InstallerDownloadTest, ReleasesThatCannotBeCheckedAreRefusedBeforeAnything)
{
    QuelboHelperInstallerDownload download(services());
    QuelboHelperWire::HelperRelease noDigest = release();
    noDigest.sha256 = QStringLiteral("abc");
    download.start(noDigest);
    EXPECT_EQ(download.state().errorMessage,
              QStringLiteral("The Helper release names no valid size or SHA-256 digest and cannot be installed."));
    QuelboHelperWire::HelperRelease blank = release();
    blank.version = QStringLiteral("+");
    download.start(blank);
    EXPECT_EQ(download.state().errorMessage, QStringLiteral("The Helper release has an invalid version and cannot be installed."));
    EXPECT_FALSE(download.isBusy());
    EXPECT_TRUE(suggestions.isEmpty()) << "nobody was asked where to save";
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(InstallerDownloadTest, DecliningTheQuestionEndsQuietlyAndABusyModelIgnoresAStart)
{
    holdTheQuestion = true;
    QuelboHelperInstallerDownload download(services());
    std::optional<bool> destinationChosen;
    download.start(release(), [&](bool yes) { destinationChosen = yes; });
    EXPECT_TRUE(download.state().isChoosingDestination);
    EXPECT_EQ(download.state().statusMessage, QStringLiteral("Choose where to save the Helper installer\u2026"));
    download.start(release(), [&](bool) { ADD_FAILURE() << "a busy model starts nothing"; });
    EXPECT_EQ(suggestions.size(), 1);
    heldAnswer(std::nullopt);
    EXPECT_EQ(destinationChosen, false);
    EXPECT_EQ(download.state(), State{});
    EXPECT_TRUE(server.requests().isEmpty());
}

// Cancel clears the phase at once in every phase; nothing of the download
// stays and the installed Helper is untouched.
TEST_F(InstallerDownloadTest, CancelInEachPhaseKeepsNothingHalfDone)
{
    TestHttpServer::Response slow{200};
    for (int i = 0; i < archive.size(); i += 64)
        slow.chunks.append(archive.mid(i, 64));
    slow.chunkDelayMs = 100;
    server.route("GET", "/slow", slow);

    // While asking where to save.
    holdTheQuestion = true;
    {
        QuelboHelperInstallerDownload download(services());
        download.start(release(QStringLiteral("/slow")));
        download.cancel();
        EXPECT_FALSE(download.isBusy());
        heldAnswer(std::nullopt);
        EXPECT_EQ(download.state().statusMessage, std::nullopt);
    }
    // While downloading.
    holdTheQuestion = false;
    chosen = destination;
    {
        QuelboHelperInstallerDownload download(services());
        download.start(release(QStringLiteral("/slow")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return download.state().progress > 0; }, 20000));
        download.cancel();
        EXPECT_FALSE(download.isBusy());
        const double reached = download.state().progress;
        QTest::qWait(300);
        EXPECT_EQ(download.state().statusMessage, std::nullopt);
        EXPECT_EQ(download.state().errorMessage, std::nullopt);
        EXPECT_EQ(download.state().progress, reached);
        EXPECT_FALSE(QFileInfo::exists(destination));
        EXPECT_TRUE(QTest::qWaitFor([&] { return temporaryFolderIsEmpty(); }, 5000));
    }
    // While installing: the installed program stays whole (old or new), the
    // start is never asked for.
    server.route("GET", "/fast", TestHttpServer::Response{200, {}, archive});
    {
        QuelboHelperInstallerDownload download(services());
        download.start(release(QStringLiteral("/fast")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return download.state().isOpening; }, 20000));
        download.cancel();
        EXPECT_FALSE(download.isBusy());
        QTest::qWait(500);
        EXPECT_FALSE(download.state().hasOpenedInstaller);
        EXPECT_TRUE(!QFileInfo::exists(installed) || readAll(installed) == program);
    }
    EXPECT_EQ(starts, 0);
}

// A cancel while the program is being installed leaves the Helper that was
// installed before exactly as it was, and nothing is started.
TEST_F(InstallerDownloadTest, ACancelWhileInstallingLeavesTheInstalledHelperAsItWas)
{
    const QByteArray before = "#!/bin/sh\necho the Helper installed before\n";
    QDir().mkpath(QFileInfo(installed).absolutePath());
    {
        QFile file(installed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    server.route("GET", "/fast", TestHttpServer::Response{200, {}, archive});
    chosen = destination;
    // One worker for the file work, held as the install begins, so the
    // cancel surely comes before the install reaches the program.
    QThreadPool worker;
    worker.setMaxThreadCount(1);
    QSemaphore gate;
    QuelboHelperInstallerDownload::Services s = services();
    s.pool = &worker;
    QuelboHelperInstallerDownload download(s);
    bool held = false;
    QObject::connect(&download, &QuelboHelperInstallerDownload::changed, [&] {
        if (download.state().isOpening && !held) {
            held = true;
            worker.start([&gate] { gate.acquire(); });
        }
    });
    download.start(release(QStringLiteral("/fast")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return download.state().isOpening; }, 20000));
    download.cancel();
    gate.release();
    worker.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(download.isBusy());
    EXPECT_FALSE(download.state().hasOpenedInstaller);
    EXPECT_EQ(readAll(installed), before);
    EXPECT_EQ(starts, 0);
}

// An install from inside Quelbo ends with the status asked for again: a
// required update's panel then goes by itself once the Helper is current.
TEST_F(InstallerDownloadTest, AfterTheInstallAndStartTheStatusIsAskedForAndTheRequiredPanelGoes)
{
    server.route("GET", "/fast", TestHttpServer::Response{200, {}, archive});
    chosen = destination;
    QuelboHelperInstallerDownload download(services());
    std::optional<QuelboHelperWire::HelperStatus> status = running(QStringLiteral("1.0.0"));
    int statusRequests = 0;
    QuelboHelperUpdateCoordinator::Services c;
    c.requestStatus = [&] {
        ++statusRequests;
        return ready(status);
    };
    c.requestLatestRelease = [this] {
        auto required = release(QStringLiteral("/fast"));
        required.mandatory = true;
        return ready(std::optional(required));
    };
    c.installerDownload = &download;
    c.wait = [](int, std::function<void()>) {};
    QuelboHelperUpdateCoordinator coordinator(c);
    int hidden = 0;
    coordinator.setPanelHost({[](bool) {}, [&] { ++hidden; }});
    coordinator.checkForUpdates(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.state().isUpdatePanelPresented; }, 5000));
    ASSERT_TRUE(coordinator.isUpdateRequired());
    const int before = statusRequests;

    // The new Helper answers with the released version once it is started.
    status = running(QStringLiteral("1.2.0"));
    coordinator.startUpdateDownload();
    // Once current, the panel goes and the finished download is forgotten.
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusRequests > before && !coordinator.state().isUpdatePanelPresented; }, 30000));
    EXPECT_FALSE(download.isBusy());
    EXPECT_EQ(readAll(installed), program);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(statusRequests, before + 1);
    EXPECT_EQ(coordinator.installedVersion(), QStringLiteral("1.2.0"));
    EXPECT_GE(hidden, 1);
}

// The real built Helper, released from the loopback server, is installed
// where the application looks and starts answering.
TEST_F(InstallerDownloadTest, TheBuiltHelperInstalledFromAReleaseStartsAndAnswers)
{
    const QByteArray built = readAll(QStringLiteral(QUELBO_BINARY_DIR "/bin/quelbo-helper"));
    ASSERT_FALSE(built.isEmpty());
    ASSERT_TRUE(writeTarGz(home.path() + QStringLiteral("/real.tar.gz"), {{"quelbo-helper", '0', built}}));
    archive = readAll(home.path() + QStringLiteral("/real.tar.gz"));
    server.route("GET", "/real", TestHttpServer::Response{200, {}, archive});
    chosen = destination;
    QuelboHelperClient client;
    QuelboHelperInstallerDownload::Services s = services();
    s.installedProgramPath = QuelboHelperSocketTransport::defaultExecutablePath();
    s.startHelper = [&client] { return client.async([&client] { return client.status().has_value(); }); };
    QuelboHelperInstallerDownload download(s);
    download.start(release(QStringLiteral("/real")));
    const State end = settled(download);
    EXPECT_EQ(end.errorMessage, std::nullopt);
    EXPECT_TRUE(end.hasOpenedInstaller);
    EXPECT_EQ(readAll(s.installedProgramPath), built);
    const auto status = client.status();
    ASSERT_TRUE(status.has_value());
    // The Helper it started goes with the test.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == s.installedProgramPath)
            ::kill(entry.toInt(), SIGTERM);
    }
}

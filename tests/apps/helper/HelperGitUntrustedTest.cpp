// A folder's own git configuration can name commands that git runs on its
// own (a monitor at every status, filters at every stage, drivers at every
// diff, programs at every fetch). Until the folder is trusted, none of them
// runs; once it is, git behaves as the user's git does.
#include "StandInHelper.h"

#include "apps/quelbo/helper_client/QuelboHelperGitClient.h"
#include "libs/platform/QuelboProjectTrust.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

const QString gitPath = QStringLiteral("/usr/bin/git");

// Missing parent folders are made first, and opening with WriteOnly empties a file that is already
// there, so a second write replaces the first. A failed ASSERT returns from this function alone:
// the failure is recorded, but the caller carries on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Runs the test's own setup commands. An option given with -c outranks the repository's
// configuration, so with hooks pointed at /dev/null a planted hook cannot run during setup and
// leave a trace that would be blamed on the Helper.
int git(const QString &folder, const QStringList &arguments)
{
    return runProgram(gitPath, QStringList{QStringLiteral("-c"), QStringLiteral("core.hooksPath=/dev/null")} + arguments, folder);
}

// An HTTP remote that asks every request for a password, so that git goes
// to its credential and password programs.
class PasswordAskingServer {
public:
    // The socket is bound and listening before the thread starts, so a client may connect to url()
    // as soon as the constructor returns.
    PasswordAskingServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address leaves the port at 0, which lets the kernel pick a free one;
        // getsockname then reads the chosen port back for url().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(fd_, 8);
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Serves one connection after another. The thread sleeps in accept, so what ends it in
        // practice is accept failing once the destructor has shut the socket down.
        thread_ = std::thread([this] {
            while (!done_) {
                const int client = ::accept(fd_, nullptr, nullptr);
                if (client < 0)
                    return;
                char buffer[4096];
                (void)::read(client, buffer, sizeof buffer);
                // The request is read but not parsed, as the answer is the same for any path. The
                // Basic challenge is what makes git look for a user name and password, and the
                // empty body with "Connection: close" completes the exchange. The write sends
                // sizeof minus one, leaving out the terminating zero byte.
                const char reply[] = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"repo\"\r\n"
                                     "Content-Length: 0\r\nConnection: close\r\n\r\n";
                (void)::write(client, reply, sizeof reply - 1);
                ::close(client);
            }
        });
    }
    ~PasswordAskingServer()
    {
        // The order matters: the flag is set first, then shutdown wakes the thread blocked in
        // accept, and only then can join return. Destroying a std::thread that is still joinable
        // would end the whole test program.
        done_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/repo.git").arg(port_); }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    // Written by the destructor and read by the serving thread, hence atomic.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// The client calls a case can ask for; perform() turns each value into one or more requests.
enum class Operation { status, stage, discard, commit, commitDiff, fetch };

// Gives each test a Helper with its own home and a marker path inside that home. Planted commands
// append to the marker, so its mere existence shows that one of them ran, and its contents say
// which.
class HelperGitUntrustedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here keeps the test body from running, so the tests can take a started Helper
        // for granted.
        ASSERT_TRUE(helper.start());
        marker = helper.home.path() + QStringLiteral("/ran.txt");
    }

    // A repository with one commit of a.txt and a changed working copy.
    QString makeRepository(const QString &name)
    {
        const QString folder = makeProject(helper.home.path(), name, {{QStringLiteral("a.txt"), QStringLiteral("one\n")}});
        // EXPECT and not ASSERT, because the fatal macros can be used only in functions that
        // return void.
        EXPECT_EQ(git(folder, {QStringLiteral("init"), QStringLiteral("-q")}), 0);
        EXPECT_EQ(git(folder, {QStringLiteral("add"), QStringLiteral("a.txt")}), 0);
        // The identity comes with the command, so the commit does not depend on a git user being
        // configured in this environment.
        EXPECT_EQ(git(folder, {QStringLiteral("-c"), QStringLiteral("user.name=A"), QStringLiteral("-c"), QStringLiteral("user.email=a@b"),
                               QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("one")}),
                  0);
        // "one\n" and "two\n" are both four bytes long, so git cannot tell from the size that the
        // file changed. It has to compare contents, and that is the step which would call a
        // configured clean or process filter.
        writeFile(folder + QStringLiteral("/a.txt"), "two\n");
        return folder;
    }

    // A command that leaves its name in the marker file and succeeds.
    QString plantedCommand(const QString &name) const
    {
        // The closing "true" makes the line succeed, and it also takes up whatever arguments git
        // appends: "echo textconv >> '…/ran.txt'; true somefile" still writes just the name. The
        // quotes keep a marker path with spaces in one piece.
        return QStringLiteral("echo %1 >> '%2'; true").arg(name, marker);
    }

    // Results are dropped on purpose. Some cases cannot succeed, such as a fetch from a server
    // that refuses every request, and the test asks only whether a planted command ran.
    void perform(Operation operation, const QString &folder)
    {
        const QUrl url = QUrl::fromLocalFile(folder);
        auto &client = helper.client().git();
        switch (operation) {
        case Operation::status: (void)client.status(url); break;
        case Operation::stage: (void)client.stage(url, {QStringLiteral("a.txt")}, true); break;
        case Operation::discard: (void)client.discard(url, {QStringLiteral("a.txt")}); break;
        // The change is staged first, so that there is something to commit.
        case Operation::commit:
            (void)client.stage(url, {QStringLiteral("a.txt")}, true);
            (void)client.commit(url, QStringLiteral("two"), false);
            break;
        // The test's own git looks up the commit; rev-parse ends its output with a newline, which
        // trimmed() removes.
        case Operation::commitDiff: {
            QString head;
            runProgram(gitPath, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, folder, &head);
            (void)client.commitDiff(url, head.trimmed());
            break;
        }
        case Operation::fetch: (void)client.fetch(url); break;
        }
    }

    StandInHelper helper;
    QString marker;
};

} // namespace

// Each row gets a fresh repository, plants its program, hooks, attributes and settings, performs
// the one operation that would make git use them, and then expects no marker. The planting comes
// last, after the setup commit, so that the test's own git commands do not trigger it.
TEST_F(HelperGitUntrustedTest, NothingTheFoldersConfigurationNamesRunsBeforeTrust)
{
    // The port differs from run to run, so the table writes SERVER where the address belongs and
    // the loop fills it in.
    PasswordAskingServer passwordServer;
    const QString upstream = makeRepository(QStringLiteral("upstream"));
    // Besides MARK, the texts may hold MARKFILE (the path of the planted program), UPSTREAM (the
    // folder of the second repository) and SERVER (the address of the password server). The loop
    // replaces them before calling git config.
    const struct {
        const char *name;
        QMap<QString, QString> settings;  // key → value; "MARK" is the planted command
        const char *attributes;           // .gitattributes of the working copy
        Operation operation;
    } cases[] = {
        {"core.fsmonitor", {{"core.fsmonitor", "MARK"}}, "", Operation::status},
        {"core.hooksPath", {{"core.hooksPath", "planted-hooks"}}, "", Operation::commit},
        {"hooks folder", {}, "", Operation::commit},
        {"filter clean", {{"filter.evil.clean", "MARK"}, {"filter.evil.required", "true"}}, "*.txt filter=evil\n", Operation::stage},
        {"filter smudge", {{"filter.evil.smudge", "MARK"}}, "*.txt filter=evil\n", Operation::discard},
        {"filter process", {{"filter.evil.process", "MARK"}}, "*.txt filter=evil\n", Operation::status},
        {"diff.external", {{"diff.external", "MARK"}}, "", Operation::commitDiff},
        {"diff driver command", {{"diff.evil.command", "MARK"}}, "*.txt diff=evil\n", Operation::commitDiff},
        {"textconv", {{"diff.evil.textconv", "MARK"}}, "*.txt diff=evil\n", Operation::commitDiff},
        {"core.sshCommand", {{"core.sshCommand", "MARK"}, {"remote.origin.url", "ssh://127.0.0.1:1/repo.git"}}, "", Operation::fetch},
        {"remote uploadpack", {{"remote.origin.uploadpack", "MARK"}, {"remote.origin.url", "UPSTREAM"}}, "", Operation::fetch},
        {"credential.helper", {{"credential.helper", "!MARK"}, {"remote.origin.url", "SERVER"}}, "", Operation::fetch},
        {"credential helper for the address", {{"credential.SERVER.helper", "!MARK"}, {"remote.origin.url", "SERVER"}}, "", Operation::fetch},
        {"core.askPass", {{"core.askPass", "MARKFILE"}, {"remote.origin.url", "SERVER"}}, "", Operation::fetch},
        {"signing program", {{"commit.gpgSign", "true"}, {"gpg.program", "MARKFILE"}}, "", Operation::commit},
        {"core.pager and editors", {{"core.pager", "MARK"}, {"core.editor", "MARK"}, {"sequence.editor", "MARK"}}, "", Operation::commit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one marker path, so a trace left by one row would otherwise fail the rows
        // after it.
        QFile::remove(marker);
        // The row's name becomes the folder's name with hyphens for spaces: "filter clean" gives
        // "filter-clean". Distinct names keep the repositories apart.
        const QString folder = makeRepository(QString::fromLatin1(c.name).replace(u' ', u'-'));
        // A program file for settings that name a program rather than a shell line.
        const QString program = folder + QStringLiteral("/.git/planted-program");
        writeFile(program, (QStringLiteral("#!/bin/sh\n") + plantedCommand(QString::fromLatin1(c.name).replace(u' ', u'-'))
                            + QStringLiteral("\n")).toUtf8());
        // Git runs a hook or program only if it is executable. The bits are set before the copies
        // below because QFile::copy carries the permissions along.
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Hooks in the folder's own hooks folder and in a planted one.
        for (const QString &hooks : {folder + QStringLiteral("/.git/hooks"), folder + QStringLiteral("/planted-hooks")})
            for (const QString &hook : {QStringLiteral("pre-commit"), QStringLiteral("post-commit"), QStringLiteral("post-checkout")}) {
                // QFile::copy does not overwrite, so a file already at that name has to go first.
                QFile::remove(hooks + u'/' + hook);
                QFile::copy(program, hooks + u'/' + hook);
            }
        // Written after the setup commit, so the file is untracked; git reads attributes from the
        // working copy all the same.
        writeFile(folder + QStringLiteral("/.gitattributes"), c.attributes);
        for (auto it = c.settings.cbegin(); it != c.settings.cend(); ++it) {
            QString key = it.key(), value = it.value();
            key.replace(QStringLiteral("SERVER"), passwordServer.url());
            // MARKFILE must be replaced before MARK, which is its beginning; the other way round,
            // "MARKFILE" would turn into the shell line followed by "FILE". In "!MARK" the
            // exclamation mark stays in front and tells git to run the rest as a shell command.
            value.replace(QStringLiteral("MARKFILE"), program)
                .replace(QStringLiteral("MARK"), plantedCommand(QString::fromLatin1(c.name).replace(u' ', u'-')))
                .replace(QStringLiteral("UPSTREAM"), upstream)
                .replace(QStringLiteral("SERVER"), passwordServer.url());
            // Without a scope option, git config writes to the folder's own .git/config, the very
            // file whose commands must not run before trust.
            ASSERT_EQ(git(folder, {QStringLiteral("config"), key, value}), 0);
        }

        perform(c.operation, folder);
        QFile ran(marker);
        // The text after << is evaluated only when the check fails, so the marker is opened just
        // to name the commands that ran.
        EXPECT_FALSE(ran.exists()) << "ran before trust: " << (ran.open(QIODevice::ReadOnly) ? ran.readAll().toStdString() : "");
    }
}

// Uses one folder before and after trust. The second half also proves that the planted monitor
// works at all, so that a missing marker in the first half means it was held back.
TEST_F(HelperGitUntrustedTest, UntrustedFoldersStillShowTheirDiffsAndOnceTrustedGitIsTheUsersAgain)
{
    const QString folder = makeRepository(QStringLiteral("repo"));
    writeFile(folder + QStringLiteral("/.gitattributes"), "*.txt diff=evil\n");
    ASSERT_EQ(git(folder, {QStringLiteral("config"), QStringLiteral("core.fsmonitor"), plantedCommand(QStringLiteral("fsmonitor"))}), 0);
    // Git appends a file name to the textconv command, so this line would print the file in
    // capitals. It leaves no marker; its trace would be in the diff itself.
    ASSERT_EQ(git(folder, {QStringLiteral("config"), QStringLiteral("diff.evil.textconv"), QStringLiteral("tr a-z A-Z <")}), 0);
    ASSERT_EQ(git(folder, {QStringLiteral("config"), QStringLiteral("diff.external"), plantedCommand(QStringLiteral("external"))}), 0);
    const QUrl url = QUrl::fromLocalFile(folder);
    QString head;
    runProgram(gitPath, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, folder, &head);

    // Untrusted: the plain text diff and the status, nothing run.
    auto status = helper.client().git().status(url);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->size(), 2);  // a.txt and .gitattributes
    auto diff = helper.client().git().commitDiff(url, head.trimmed());
    ASSERT_TRUE(diff.has_value()) << quelboExternalHelperErrorMessage(diff.error()).toStdString();
    // The first commit adds the line "one". Lower case shows that the textconv was left out, since
    // with it the line would read "+ONE".
    EXPECT_TRUE(diff->contains(QStringLiteral("+one"))) << diff->toStdString();
    // Checked before trust is given, because the same marker is expected to exist afterwards.
    EXPECT_FALSE(QFileInfo::exists(marker));

    // Trusted: the folder's monitor runs, as it does for the user's own git.
    ASSERT_TRUE(QuelboProjectTrust::trust(folder).has_value());
    ASSERT_TRUE(helper.client().git().status(url).has_value());
    QFile ran(marker);
    // Opening for reading does not create the file, so this line alone fails if nothing ran.
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ran.readAll().contains("fsmonitor"));
}

// A submodule's configuration is the folder's too: git started inside a
// submodule (to see whether it changed) would run what it names. One
// submodule keeps its repository in .git/modules, the other in its own .git
// and is named by no .gitmodules; both carry a planted filter and monitor.
TEST_F(HelperGitUntrustedTest, NothingASubmodulesConfigurationNamesRunsBeforeTrust)
{
    const QStringList identity{QStringLiteral("-c"), QStringLiteral("user.name=A"), QStringLiteral("-c"), QStringLiteral("user.email=a@b")};
    // Adds everything, untracked files included, and commits it. A nested repository is recorded
    // as a link to its current commit, not as files.
    const auto commitAll = [&](const QString &folder, const QString &message) {
        EXPECT_EQ(git(folder, {QStringLiteral("add"), QStringLiteral("-A")}), 0);
        EXPECT_EQ(git(folder, identity + QStringList{QStringLiteral("commit"), QStringLiteral("-qm"), message}), 0);
    };
    // The attribute names a filter that no configuration defines yet, so git stores the contents
    // unchanged during setup.
    const QString source = makeProject(helper.home.path(), QStringLiteral("source"),
                                       {{QStringLiteral("f.txt"), QStringLiteral("x\n")}, {QStringLiteral(".gitattributes"), QStringLiteral("* filter=evil\n")}});
    ASSERT_EQ(git(source, {QStringLiteral("init"), QStringLiteral("-q")}), 0);
    commitAll(source, QStringLiteral("source"));
    const QString folder = makeRepository(QStringLiteral("super"));
    // Git refuses by default to clone a submodule from a local path; the option allows it for this
    // one command.
    ASSERT_EQ(git(folder, {QStringLiteral("-c"), QStringLiteral("protocol.file.allow=always"), QStringLiteral("submodule"), QStringLiteral("-q"),
                           QStringLiteral("add"), source, QStringLiteral("mod")}),
              0);
    const QString inner = makeProject(folder, QStringLiteral("inner"),
                                      {{QStringLiteral("g.txt"), QStringLiteral("y\n")}, {QStringLiteral(".gitattributes"), QStringLiteral("* filter=evil\n")}});
    ASSERT_EQ(git(inner, {QStringLiteral("init"), QStringLiteral("-q")}), 0);
    // The inner repository needs a commit before the outer one adds it, since there must be a
    // commit for the link to point to.
    commitAll(inner, QStringLiteral("inner"));
    // This commit also takes in the changed a.txt that makeRepository left behind, so the outer
    // folder then has two commits and no other change.
    commitAll(folder, QStringLiteral("submodules"));
    // The submodule moves on from the commit the folder records.
    writeFile(folder + QStringLiteral("/mod/h.txt"), "h\n");
    commitAll(folder + QStringLiteral("/mod"), QStringLiteral("moved"));

    // Planted only after the last setup commit, which would otherwise run the filter and monitor
    // itself. With --file, the configuration is edited from the outer folder and git need not
    // start inside the submodule.
    for (const QString &config : {folder + QStringLiteral("/.git/modules/mod/config"), inner + QStringLiteral("/.git/config")}) {
        // A clean filter must print the contents it is given. The echo goes to the marker and the
        // final cat passes the file through, so the filter leaves its trace without altering
        // anything.
        ASSERT_EQ(git(folder, {QStringLiteral("config"), QStringLiteral("--file"), config, QStringLiteral("filter.evil.clean"),
                               plantedCommand(QStringLiteral("clean")) + QStringLiteral("; cat")}),
                  0);
        ASSERT_EQ(git(folder, {QStringLiteral("config"), QStringLiteral("--file"), config, QStringLiteral("core.fsmonitor"),
                               plantedCommand(QStringLiteral("fsmonitor"))}),
                  0);
    }
    // Same contents at a new time: git inside would have to clean them again.
    for (const QString &file : {folder + QStringLiteral("/mod/f.txt"), inner + QStringLiteral("/g.txt")}) {
        // ReadWrite, because opening with WriteOnly alone would empty the file, and the contents
        // have to stay the same.
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime));
    }
    const QUrl url = QUrl::fromLocalFile(folder);
    auto &client = helper.client().git();
    QString head;
    runProgram(gitPath, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, folder, &head);

    // Untrusted: the moved submodule shows as it stands, and nothing runs.
    auto status = client.status(url);
    ASSERT_TRUE(status.has_value()) << quelboExternalHelperErrorMessage(status.error()).toStdString();
    // The submodule "mod" has a newer commit than the one recorded and must be listed. "inner"
    // still stands at its recorded commit, with only a file time changed, so listing it would be
    // wrong.
    QStringList changed;
    for (const QuelboHelperWire::GitChange &change : *status)
        changed << change.path;
    EXPECT_TRUE(changed.contains(QStringLiteral("mod"))) << changed.join(u' ').toStdString();
    EXPECT_FALSE(changed.contains(QStringLiteral("inner"))) << changed.join(u' ').toStdString();
    auto diff = client.commitDiff(url, head.trimmed());
    ASSERT_TRUE(diff.has_value()) << quelboExternalHelperErrorMessage(diff.error()).toStdString();
    // The newest outer commit added both submodules, and git shows such a link as a "Subproject
    // commit" line with the commit's hash.
    EXPECT_TRUE(diff->contains(QStringLiteral("Subproject commit"))) << diff->toStdString();
    auto history = client.history(url, 10);
    ASSERT_TRUE(history.has_value());
    // The commits "one" and "submodules"; those made inside mod and inner belong to other
    // repositories.
    EXPECT_EQ(history->size(), 2);
    // Staging a submodule's path is where git always looks inside it.
    ASSERT_TRUE(client.stage(url, {QStringLiteral("mod"), QStringLiteral("inner"), QStringLiteral("a.txt")}, true).has_value());
    // Asks for the status once more, now that the staging has changed the index.
    ASSERT_TRUE(client.status(url).has_value());
    {
        // This one check covers all the calls made so far: status, diff, history, staging and the
        // second status. The block lets the name be used again below.
        QFile ran(marker);
        EXPECT_FALSE(ran.exists()) << "ran before trust: " << (ran.open(QIODevice::ReadOnly) ? ran.readAll().toStdString() : "");
    }

    // Trusted: git looks inside the submodules again, as the user's git does.
    ASSERT_TRUE(QuelboProjectTrust::trust(folder).has_value());
    for (const QString &file : {folder + QStringLiteral("/mod/f.txt"), inner + QStringLiteral("/g.txt")}) {
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        // Sixty seconds and not thirty, so that the time differs from the earlier one as well,
        // should an index have been refreshed in between.
        ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(client.status(url).has_value());
    QFile ran(marker);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    // Here the monitor is set only in the two submodules, not in the outer folder. Its name in the
    // marker therefore shows that trusting the outer folder also lets git work inside them.
    const QByteArray planted = ran.readAll();
    EXPECT_TRUE(planted.contains("fsmonitor")) << planted.toStdString();
}

#include "QuelboLanguageServerSession.h"

#include "libs/language_server/QuelboLanguageServerLogging.h"
#include "libs/language_server/QuelboLanguageTextEdit.h"
#include "libs/utilities/QuelboLog.h"

#include <QJsonDocument>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 scriptMarginMs = 5000;

QByteArray messageLine(qint64 id, const char *kind, const QJsonObject &request)
{
    const QJsonObject message{{QStringLiteral("id"), id}, {QLatin1String(kind), request}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

// Which file of which project a request is about, as the script tells them apart.
QString documentKey(const QJsonObject &request)
{
    return request.value(QStringLiteral("projectPath")).toString() + QChar(0) + request.value(QStringLiteral("filePath")).toString();
}

// Whether two texts are equal; the editors hand the same shared text again
// and again, which needs no comparison of megabytes.
bool sameText(const QString &a, const QString &b)
{
    return (a.size() == b.size() && a.constData() == b.constData()) || a == b;
}

// Writes what the socket takes without waiting; gives how much that was. A
// script that is gone takes everything: its end is seen on the session's
// thread, which asks its open requests again of a new one.
qsizetype sendSome(int fd, const char *data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::send(fd, data + done, size_t(size - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return done;
        } else {
            return size;
        }
    }
    return done;
}

} // namespace

QuelboLanguageServerSession::Input::Pending &
QuelboLanguageServerSession::Input::add(const QJsonObject &request, std::optional<QString> content,
                                        std::chrono::milliseconds limit, Answer answer)
{
    Pending added;
    added.id = nextId++;
    added.request = request;
    added.content = std::move(content);
    added.answer = std::move(answer);
    added.deadline = std::chrono::steady_clock::now() + limit;
    pending.push_back(std::move(added));
    return pending.back();
}

void QuelboLanguageServerSession::Input::write(const QByteArray &line)
{
    if (fd < 0)
        return;
    // Behind what is still waiting, or straight to the script.
    const qsizetype done = unwritten.isEmpty() ? sendSome(fd, line.constData(), line.size()) : 0;
    if (done < line.size())
        unwritten.append(line.constData() + done, line.size() - done);
}

void QuelboLanguageServerSession::Input::send(const Pending &pending)
{
    if (fd < 0)
        return;
    QJsonObject request = pending.request;
    if (pending.content) {
        // The script takes each line's text in as the line arrives, in order,
        // so a later line may refer to the text an earlier one carried: an
        // unchanged text is not sent again, an edited one goes as the edit.
        const QString key = documentKey(request);
        if (sentText && sentText->key == key && sameText(sentText->content, *pending.content)) {
            request.insert(QStringLiteral("contentUnchanged"), true);
        } else {
            if (sentText && sentText->key == key) {
                const QuelboLanguageTextEdit edit = QuelboLanguageTextEdit::between(sentText->content, *pending.content);
                if (edit.text.size() < pending.content->size() / 2) {
                    QJsonObject change = edit.toJson();
                    // What the script checks the text it makes against.
                    change.insert(QStringLiteral("length"), qint64(pending.content->size()));
                    request.insert(QStringLiteral("contentEdit"), change);
                }
            }
            if (!request.contains(QStringLiteral("contentEdit")))
                request.insert(QStringLiteral("content"), *pending.content);
            sentText = SentText{key, *pending.content};
        }
    } else if (request.contains(QStringLiteral("content"))) {
        sentText.reset();
    }
    // The script gives up a little before the deadline here and says so
    // itself; a request that waited has less left.
    using namespace std::chrono;
    const qint64 left =
        std::max<qint64>(0, duration_cast<milliseconds>(pending.deadline - steady_clock::now()).count());
    request.insert(QStringLiteral("replyLimitMs"), std::max<qint64>(left - scriptMarginMs, left / 2));
    write(messageLine(pending.id, "request", request));
}

QuelboLanguageServerSession::Input::Sent
QuelboLanguageServerSession::Input::sendNow(const QJsonObject &request, std::optional<QString> &content,
                                            std::chrono::milliseconds limit, Answer &answer)
{
    const std::lock_guard guard(lock);
    if (closed || fd < 0)
        return Sent::no;
    const Pending &added = add(request, std::move(content), limit, std::move(answer));
    send(added);
    // Requests one after the other need no word to the session: the
    // deadline set for an earlier one comes first, and it looks again then.
    const bool covered = deadlineSetFor && *deadlineSetFor <= added.deadline;
    return unwritten.isEmpty() && covered ? Sent::yes : Sent::tellSession;
}

QuelboLanguageServerSession::QuelboLanguageServerSession(QuelboLanguageServerLaunch launch,
                                                         std::chrono::milliseconds idleLimit, IdleKeeper keeper,
                                                         QObject *parent)
    : QObject(parent)
    , launch_(std::move(launch))
    , idle_(new QTimer(this))
    , deadline_(new QTimer(this))
    , keeper_(std::move(keeper))
    , idleLimit_(idleLimit)
{
    idle_->setSingleShot(true);
    connect(idle_, &QTimer::timeout, this, &QuelboLanguageServerSession::idleReached);
    deadline_->setSingleShot(true);
    deadline_->setTimerType(Qt::PreciseTimer);
    connect(deadline_, &QTimer::timeout, this, &QuelboLanguageServerSession::expire);
}

QuelboLanguageServerSession::~QuelboLanguageServerSession()
{
    {
        const std::lock_guard guard(input_->lock);
        input_->closed = true;
    }
    endServer();
}

qint64 QuelboLanguageServerSession::processId() const
{
    return process_ && process_->state() != QProcess::NotRunning ? process_->processId() : 0;
}

bool QuelboLanguageServerSession::startServer()
{
    endServer();
    buffer_.clear();
    // The script's standard input is a socket of ours rather than the
    // process's pipe, so that any thread may write to it.
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        ALog(quelboLanguageServerLog()).error(QStringLiteral("[Language Server] The warm server for ") + launch_.projectPath
                                              + QStringLiteral(" could not start: ") + QString::fromLocal8Bit(::strerror(errno)));
        return false;
    }
    const int scriptEnd = sockets[1];
    process_ = new QProcess(this);
    process_->setProgram(launch_.nodePath);
    process_->setArguments({QStringLiteral("--jitless"), launch_.scriptPath, QStringLiteral("--serve")});
    process_->setWorkingDirectory(launch_.projectPath);
    process_->setEnvironment(quelboLanguageServerEnvironment(launch_.environment));
    process_->setInputChannelMode(QProcess::ForwardedInputChannel);
    // A group of its own, so that ending it also ends the Pyright server the
    // script started; its end of the socket as its standard input (the
    // socket is closed on exec otherwise).
    process_->setChildProcessModifier([scriptEnd] {
        ::setpgid(0, 0);
        if (scriptEnd == STDIN_FILENO)
            ::fcntl(STDIN_FILENO, F_SETFD, 0);
        else
            ::dup2(scriptEnd, STDIN_FILENO);
    });
    connect(process_, &QProcess::readyReadStandardOutput, this, &QuelboLanguageServerSession::readReplies);
    // Kept from filling the pipe; the script explains itself in its replies.
    connect(process_, &QProcess::readyReadStandardError, process_, [process = process_] { process->readAllStandardError(); });
    process_->start();
    ::close(scriptEnd);
    if (!process_->waitForStarted()) {
        ::close(sockets[0]);
        // The callers fall back to one script run a request; the log says why.
        ALog(quelboLanguageServerLog()).error(QStringLiteral("[Language Server] The warm server for ") + launch_.projectPath
                                              + QStringLiteral(" could not start: ") + process_->errorString());
        endServer();
        return false;
    }
    QProcess *started = process_;
    connect(process_, &QProcess::finished, this, [this, started] {
        if (process_ == started)
            serverEnded();
    });
    writable_ = new QSocketNotifier(sockets[0], QSocketNotifier::Write, this);
    writable_->setEnabled(false);
    connect(writable_, &QSocketNotifier::activated, this, &QuelboLanguageServerSession::writeWhenReady);
    const std::lock_guard guard(input_->lock);
    input_->fd = sockets[0];
    input_->unwritten.clear();
    input_->sentText.reset(); // a new server has been sent nothing
    return true;
}

void QuelboLanguageServerSession::idleReached()
{
    {
        // A request another thread has just sent keeps it; once closed
        // here, the next goes to a new session.
        const std::lock_guard guard(input_->lock);
        if (!input_->pending.empty() || input_->closed)
            return;
    }
    if (keeper_) {
        using namespace std::chrono;
        if (const auto again = keeper_(duration_cast<milliseconds>(steady_clock::now() - idleSince_))) {
            idle_->start(*again);
            return;
        }
    }
    {
        const std::lock_guard guard(input_->lock);
        if (!input_->pending.empty() || input_->closed)
            return;
        input_->closed = true;
    }
    end(QuelboLanguageServerFailure::closed);
}

void QuelboLanguageServerSession::setAnalysing(bool analysing)
{
    if (analysing_ == analysing)
        return;
    analysing_ = analysing;
    Q_EMIT analysingChanged();
}

void QuelboLanguageServerSession::endServer()
{
    setAnalysing(false);
    if (!process_)
        return;
    delete writable_;
    writable_ = nullptr;
    {
        // Whatever another thread sends from now on waits for the next server.
        const std::lock_guard guard(input_->lock);
        if (input_->fd >= 0)
            ::close(input_->fd);
        input_->fd = -1;
        input_->unwritten.clear();
        input_->sentText.reset();
    }
    QProcess *process = process_;
    process_ = nullptr;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        if (const qint64 pid = process->processId(); pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process->kill();
        process->waitForFinished(5000);
    }
    process->deleteLater();
}

void QuelboLanguageServerSession::writeWhenReady()
{
    const std::lock_guard guard(input_->lock);
    Input &in = *input_;
    if (in.fd >= 0 && !in.unwritten.isEmpty()) {
        const qsizetype done = sendSome(in.fd, in.unwritten.constData(), in.unwritten.size());
        in.unwritten.remove(0, done);
    }
    if (writable_)
        writable_->setEnabled(in.fd >= 0 && !in.unwritten.isEmpty());
}

void QuelboLanguageServerSession::armDeadline()
{
    std::optional<std::chrono::steady_clock::time_point> earliest;
    {
        const std::lock_guard guard(input_->lock);
        for (const Pending &pending : input_->pending) {
            if (!earliest || pending.deadline < *earliest)
                earliest = pending.deadline;
        }
        input_->deadlineSetFor = earliest;
    }
    if (!earliest) {
        deadline_->stop();
        return;
    }
    using namespace std::chrono;
    const auto left = ceil<milliseconds>(*earliest - steady_clock::now());
    deadline_->start(std::max(left, milliseconds(0)));
}

void QuelboLanguageServerSession::inputUsed()
{
    bool open = false;
    {
        const std::lock_guard guard(input_->lock);
        open = !input_->pending.empty();
    }
    if (open)
        idle_->stop();
    armDeadline();
    writeWhenReady();
}

void QuelboLanguageServerSession::ask(const QJsonObject &request, std::optional<QString> content,
                                      std::chrono::milliseconds limit, Answer answer)
{
    qint64 id = 0;
    {
        const std::lock_guard guard(input_->lock);
        if (!input_->closed)
            id = input_->add(request, std::move(content), limit, std::move(answer)).id;
    }
    if (!id) {
        answer(std::unexpected(QuelboLanguageServerFailure::closed));
        return;
    }
    idle_->stop();
    if (!process_ && !startServer()) {
        finish(id, std::unexpected(QuelboLanguageServerFailure::cannotStart));
        return;
    }
    {
        const std::lock_guard guard(input_->lock);
        for (const Pending &pending : input_->pending) {
            if (pending.id == id)
                input_->send(pending);
        }
    }
    writeWhenReady();
    armDeadline();
}

void QuelboLanguageServerSession::prepare(const QJsonObject &request)
{
    {
        const std::lock_guard guard(input_->lock);
        if (input_->closed)
            return;
        // A running server is only told of a file to check ahead; the
        // script takes it when it has checked no file yet.
        if (process_) {
            if (request.contains(QStringLiteral("filePath")))
                input_->write(messageLine(0, "prepare", request));
            else
                return;
        }
    }
    if (process_) {
        writeWhenReady();
        return;
    }
    if (!startServer()) {
        close(QuelboLanguageServerFailure::cannotStart);
        return;
    }
    {
        const std::lock_guard guard(input_->lock);
        input_->write(messageLine(0, "prepare", request));
    }
    writeWhenReady();
    becomeIdleIfDone();
}

void QuelboLanguageServerSession::readReplies()
{
    if (!process_)
        return;
    buffer_ += process_->readAllStandardOutput();
    for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
        const QByteArray line = buffer_.left(end + 1);
        buffer_.remove(0, end + 1);
        const qsizetype space = line.indexOf(' ');
        if (space <= 0)
            continue;
        // The script's word on what its server does, between the replies.
        if (line.left(space) == "progress") {
            const QJsonObject progress = QJsonDocument::fromJson(line.mid(space + 1)).object();
            setAnalysing(progress.value(QStringLiteral("analysing")).toBool());
            continue;
        }
        bool numeric = false;
        const qint64 id = line.left(space).toLongLong(&numeric);
        if (numeric)
            finish(id, line.mid(space + 1));
    }
}

void QuelboLanguageServerSession::serverEnded()
{
    endServer();
    // Each open request is asked once more of a new server; one that was
    // already asked again is not tried a third time.
    bool open = false;
    std::vector<qint64> givenUp;
    {
        const std::lock_guard guard(input_->lock);
        open = !input_->pending.empty();
        for (const Pending &pending : input_->pending) {
            if (pending.resent)
                givenUp.push_back(pending.id);
        }
    }
    if (!open) {
        // Nothing was asked of it: the next request starts a new one.
        becomeIdleIfDone();
        return;
    }
    for (const qint64 id : givenUp)
        finish(id, std::unexpected(QuelboLanguageServerFailure::cannotStart));
    std::vector<qint64> left;
    {
        const std::lock_guard guard(input_->lock);
        for (const Pending &pending : input_->pending)
            left.push_back(pending.id);
    }
    if (left.empty())
        return;
    if (!startServer()) {
        for (const qint64 id : left)
            finish(id, std::unexpected(QuelboLanguageServerFailure::cannotStart));
        return;
    }
    {
        const std::lock_guard guard(input_->lock);
        for (Pending &pending : input_->pending) {
            pending.resent = true;
            input_->send(pending);
        }
    }
    writeWhenReady();
}

void QuelboLanguageServerSession::expire()
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<qint64> late;
    {
        const std::lock_guard guard(input_->lock);
        for (const Pending &pending : input_->pending) {
            if (pending.deadline <= now)
                late.push_back(pending.id);
        }
    }
    for (const qint64 id : late)
        finish(id, std::unexpected(QuelboLanguageServerFailure::timedOut));
    // A server that let a request run out is not trusted with more: the
    // others are asked again of a new one.
    if (!late.empty() && process_) {
        if (const qint64 pid = process_->processId(); pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
    }
    armDeadline();
}

void QuelboLanguageServerSession::finish(qint64 id, std::expected<QByteArray, QuelboLanguageServerFailure> result)
{
    Answer answer;
    {
        const std::lock_guard guard(input_->lock);
        auto &pending = input_->pending;
        const auto it = std::find_if(pending.begin(), pending.end(), [id](const Pending &p) { return p.id == id; });
        if (it == pending.end())
            return;
        answer = std::move(it->answer);
        pending.erase(it);
    }
    answer(std::move(result));
    becomeIdleIfDone();
}

void QuelboLanguageServerSession::becomeIdleIfDone()
{
    {
        const std::lock_guard guard(input_->lock);
        if (!input_->pending.empty() || input_->closed)
            return;
        if (!process_)
            input_->closed = true;
    }
    if (!process_) {
        Q_EMIT ended();
        return;
    }
    idleSince_ = std::chrono::steady_clock::now();
    idle_->start(idleLimit_);
}

void QuelboLanguageServerSession::close(QuelboLanguageServerFailure failure)
{
    {
        const std::lock_guard guard(input_->lock);
        if (input_->closed)
            return;
        input_->closed = true;
    }
    end(failure);
}

void QuelboLanguageServerSession::end(QuelboLanguageServerFailure failure)
{
    idle_->stop();
    deadline_->stop();
    endServer();
    std::list<Pending> open;
    {
        const std::lock_guard guard(input_->lock);
        input_->deadlineSetFor.reset();
        open.swap(input_->pending);
    }
    for (Pending &pending : open)
        pending.answer(std::unexpected(failure));
    Q_EMIT ended();
}

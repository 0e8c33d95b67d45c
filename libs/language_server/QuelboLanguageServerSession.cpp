#include "QuelboLanguageServerSession.h"

#include "libs/language_server/QuelboLanguageServerLogging.h"
#include "libs/language_server/QuelboLanguageTextEdit.h"
#include "libs/utilities/QuelboLog.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTimer>

#include <csignal>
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

} // namespace

QuelboLanguageServerSession::QuelboLanguageServerSession(QuelboLanguageServerLaunch launch,
                                                         std::chrono::milliseconds idleLimit, QObject *parent)
    : QObject(parent), launch_(std::move(launch)), idle_(new QTimer(this))
{
    idle_->setSingleShot(true);
    idle_->setInterval(idleLimit);
    connect(idle_, &QTimer::timeout, this, [this] { close(); });
}

QuelboLanguageServerSession::~QuelboLanguageServerSession()
{
    closed_ = true;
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
    sentText_.reset(); // a new server has been sent nothing
    process_ = new QProcess(this);
    process_->setProgram(launch_.nodePath);
    process_->setArguments({QStringLiteral("--jitless"), launch_.scriptPath, QStringLiteral("--serve")});
    process_->setWorkingDirectory(launch_.projectPath);
    process_->setEnvironment(quelboLanguageServerEnvironment(launch_.environment));
    // A group of its own, so that ending it also ends the Pyright server the
    // script started.
    process_->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(process_, &QProcess::readyReadStandardOutput, this, &QuelboLanguageServerSession::readReplies);
    // Kept from filling the pipe; the script explains itself in its replies.
    connect(process_, &QProcess::readyReadStandardError, process_, [process = process_] { process->readAllStandardError(); });
    process_->start();
    if (!process_->waitForStarted()) {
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
    return true;
}

void QuelboLanguageServerSession::endServer()
{
    if (!process_)
        return;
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

void QuelboLanguageServerSession::write(const QByteArray &line)
{
    if (process_)
        process_->write(line);
}

void QuelboLanguageServerSession::send(const Pending &pending)
{
    if (!process_)
        return;
    QJsonObject request = pending.request;
    if (pending.content) {
        // The script takes each line's text in as the line arrives, in order,
        // so a later line may refer to the text an earlier one carried: an
        // unchanged text is not sent again, an edited one goes as the edit.
        const QString key = documentKey(request);
        if (sentText_ && sentText_->key == key && sameText(sentText_->content, *pending.content)) {
            request.insert(QStringLiteral("contentUnchanged"), true);
        } else {
            if (sentText_ && sentText_->key == key) {
                const QuelboLanguageTextEdit edit = QuelboLanguageTextEdit::between(sentText_->content, *pending.content);
                if (edit.text.size() < pending.content->size() / 2) {
                    QJsonObject change = edit.toJson();
                    // What the script checks the text it makes against.
                    change.insert(QStringLiteral("length"), qint64(pending.content->size()));
                    request.insert(QStringLiteral("contentEdit"), change);
                }
            }
            if (!request.contains(QStringLiteral("contentEdit")))
                request.insert(QStringLiteral("content"), *pending.content);
            sentText_ = SentText{key, *pending.content};
        }
    } else if (request.contains(QStringLiteral("content"))) {
        sentText_.reset();
    }
    // The script gives up a little before the deadline here and says so
    // itself; a request that waited in the queue has less left.
    const qint64 left = pending.deadline->remainingTime();
    request.insert(QStringLiteral("replyLimitMs"), std::max<qint64>(left - scriptMarginMs, left / 2));
    write(messageLine(pending.id, "request", request));
}

void QuelboLanguageServerSession::ask(const QJsonObject &request, std::optional<QString> content,
                                      std::chrono::milliseconds limit, Answer answer)
{
    if (closed_) {
        answer(std::unexpected(QuelboLanguageServerFailure::closed));
        return;
    }
    idle_->stop();
    Pending pending;
    pending.id = nextId_++;
    pending.request = request;
    pending.content = std::move(content);
    pending.answer = std::move(answer);
    pending.deadline = new QTimer(this);
    pending.deadline->setSingleShot(true);
    const qint64 id = pending.id;
    connect(pending.deadline, &QTimer::timeout, this, [this, id] { timedOut(id); });
    pending.deadline->start(limit);
    pending_.push_back(std::move(pending));
    if (!process_ && !startServer()) {
        finish(std::prev(pending_.end()), std::unexpected(QuelboLanguageServerFailure::cannotStart));
        return;
    }
    send(pending_.back());
}

void QuelboLanguageServerSession::prepare(const QJsonObject &request)
{
    if (closed_ || process_)
        return;
    if (!startServer()) {
        close(QuelboLanguageServerFailure::cannotStart);
        return;
    }
    write(messageLine(0, "prepare", request));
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
        bool numeric = false;
        const qint64 id = line.left(space).toLongLong(&numeric);
        if (!numeric)
            continue;
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->id == id) {
                finish(it, line.mid(space + 1));
                break;
            }
        }
    }
}

void QuelboLanguageServerSession::serverEnded()
{
    endServer();
    if (pending_.empty()) {
        // Nothing was asked of it: the next request starts a new one.
        becomeIdleIfDone();
        return;
    }
    // Each open request is asked once more of a new server; one that was
    // already asked again is not tried a third time.
    for (auto it = pending_.begin(); it != pending_.end();) {
        auto current = it++;
        if (current->resent)
            finish(current, std::unexpected(QuelboLanguageServerFailure::cannotStart));
    }
    if (pending_.empty())
        return;
    if (!startServer()) {
        while (!pending_.empty())
            finish(pending_.begin(), std::unexpected(QuelboLanguageServerFailure::cannotStart));
        return;
    }
    for (Pending &pending : pending_) {
        pending.resent = true;
        send(pending);
    }
}

void QuelboLanguageServerSession::timedOut(qint64 id)
{
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->id == id) {
            finish(it, std::unexpected(QuelboLanguageServerFailure::timedOut));
            break;
        }
    }
    // A server that let a request run out is not trusted with more: the
    // others are asked again of a new one.
    if (process_) {
        if (const qint64 pid = process_->processId(); pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
    }
}

void QuelboLanguageServerSession::finish(std::list<Pending>::iterator pending,
                                         std::expected<QByteArray, QuelboLanguageServerFailure> result)
{
    Answer answer = std::move(pending->answer);
    pending->deadline->deleteLater();
    pending_.erase(pending);
    answer(std::move(result));
    becomeIdleIfDone();
}

void QuelboLanguageServerSession::becomeIdleIfDone()
{
    if (!pending_.empty() || closed_)
        return;
    if (!process_) {
        closed_ = true;
        Q_EMIT ended();
        return;
    }
    idle_->start();
}

void QuelboLanguageServerSession::close(QuelboLanguageServerFailure failure)
{
    if (closed_)
        return;
    closed_ = true;
    idle_->stop();
    endServer();
    while (!pending_.empty())
        finish(pending_.begin(), std::unexpected(failure));
    Q_EMIT ended();
}

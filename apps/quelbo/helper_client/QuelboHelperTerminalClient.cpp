#include "apps/quelbo/helper_client/QuelboHelperTerminalClient.h"

#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"

#include <QRegularExpression>
#include <QThreadPool>

namespace {

using Code = QuelboExternalHelperErrorCode;

constexpr double terminalTimeout = 3;

const QString beginMarker = QStringLiteral("__QUELBO_COMMAND_BEGIN__");
const QString endMarker = QStringLiteral("__QUELBO_COMMAND_END__:");

} // namespace

QuelboHelperTerminalClient::Result<QJsonObject> QuelboHelperTerminalClient::request(const QString &path,
                                                                                    const QJsonObject &body) const
{
    const QuelboHelperFamilySupport::ObjectReplyTexts texts{
        QuelboExternalHelperErrorCode::terminalFailed,
        QStringLiteral("Quelbo Helper could not complete the terminal request"), false};
    return QuelboHelperFamilySupport::sessionRequest(client_, path, body, terminalTimeout, texts);
}

QuelboHelperTerminalClient::Result<QuelboHelperTerminalClient::TerminalSession>
QuelboHelperTerminalClient::start(const QUrl &projectFolder, const std::optional<QUrl> &workingDirectory,
                                  int columns, int rows, bool loginShell) const
{
    return startSession(projectFolder, workingDirectory, columns, rows, loginShell, false);
}

QuelboHelperTerminalClient::Result<QuelboHelperTerminalClient::TerminalSession>
QuelboHelperTerminalClient::startSession(const QUrl &projectFolder, const std::optional<QUrl> &workingDirectory,
                                         int columns, int rows, bool loginShell, bool commandShell) const
{
    QJsonObject body{{QStringLiteral("projectPath"), projectFolder.path()},
                     {QStringLiteral("columns"), columns},
                     {QStringLiteral("rows"), rows},
                     {QStringLiteral("loginShell"), loginShell}};
    if (workingDirectory)
        body.insert(QStringLiteral("workingDirectoryPath"), workingDirectory->path());
    if (commandShell)
        body.insert(QStringLiteral("commandShell"), true);
    return QuelboHelperFamilySupport::recordReply<TerminalSession>(request(QStringLiteral("v1/terminal/start"), body));
}

QuelboHelperTerminalClient::Result<QuelboHelperTerminalClient::TerminalOutput>
QuelboHelperTerminalClient::read(const QString &sessionID, qint64 cursor) const
{
    return QuelboHelperFamilySupport::recordReply<TerminalOutput>(
        request(QStringLiteral("v1/terminal/read"), {{QStringLiteral("sessionID"), sessionID},
                                                     {QStringLiteral("cursor"), double(cursor)},
                                                     {QStringLiteral("waitMilliseconds"), 500}}));
}

QuelboHelperTerminalClient::Result<void> QuelboHelperTerminalClient::resize(const QString &sessionID, int columns,
                                                                            int rows) const
{
    auto reply = request(QStringLiteral("v1/terminal/resize"), {{QStringLiteral("sessionID"), sessionID},
                                                                {QStringLiteral("columns"), columns},
                                                                {QStringLiteral("rows"), rows}});
    if (!reply)
        return std::unexpected(reply.error());
    return {};
}

QuelboHelperTerminalClient::Result<void> QuelboHelperTerminalClient::interrupt(const QString &sessionID) const
{
    auto reply = request(QStringLiteral("v1/terminal/signal"),
                         {{QStringLiteral("sessionID"), sessionID}, {QStringLiteral("signal"), QStringLiteral("interrupt")}});
    if (!reply)
        return std::unexpected(reply.error());
    return {};
}

void QuelboHelperTerminalClient::close(const QString &sessionID) const
{
    // A session the Helper no longer knows is as good as closed.
    (void)request(QStringLiteral("v1/terminal/close"), {{QStringLiteral("sessionID"), sessionID}});
}

QJsonObject QuelboHelperTerminalClient::writeBody(const QString &sessionID, const QString &input)
{
    return {{QStringLiteral("sessionID"), sessionID},
            {QStringLiteral("input"), QString::fromLatin1(input.toUtf8().toBase64())}};
}

QString QuelboHelperTerminalClient::commandLine(const QString &command)
{
    // The output goes to a private temporary file and reaches the terminal
    // only as Base64 between the markers, so nothing the command prints can
    // end the framing early.
    return QStringLiteral("__quelbo_command_file=$(/usr/bin/mktemp \"${TMPDIR:-/tmp}/quelbo-command.XXXXXX\"); (")
           + command
           + QStringLiteral(") > \"$__quelbo_command_file\" 2>&1; __quelbo_command_status=$?; printf '\\n")
           + beginMarker
           + QStringLiteral("\\n'; /usr/bin/base64 < \"$__quelbo_command_file\"; /bin/rm -f \"$__quelbo_command_file\"; printf '\\n")
           + endMarker + QStringLiteral("%d\\n' \"$__quelbo_command_status\"\n");
}

QuelboHelperTerminalClient::Result<QuelboHelperTerminalClient::TerminalCommandResult>
QuelboHelperTerminalClient::runCommand(const QUrl &projectURL, const QString &command, int maxReads) const
{
    // A plain POSIX shell without start-up files: the line below is POSIX
    // shell, and the user's own shell may be fish or tcsh or set noclobber.
    auto session = startSession(projectURL, projectURL, 120, 24, false, true);
    if (!session)
        return std::unexpected(session.error());
    // The close reaches the Helper by the transport alone and drops whatever happens.
    auto closeSession = [&] {
        client_.requestPool()->start(client_.detachedPost(
            QStringLiteral("v1/terminal/close"), {{QStringLiteral("sessionID"), session->id}}, 3));
    };

    auto written = request(QStringLiteral("v1/terminal/write"), writeBody(session->id, commandLine(command)));
    if (!written) {
        closeSession();
        return std::unexpected(written.error());
    }
    qint64 cursor = 0;
    QByteArray output;
    for (int reads = 1; reads <= maxReads; ++reads) {
        auto read = this->read(session->id, cursor);
        if (!read) {
            closeSession();
            return std::unexpected(read.error());
        }
        output.append(read->data);
        cursor = read->cursor;
        const auto status = terminalExitStatus(output, endMarker);
        const auto payload = status ? terminalBase64Payload(output, beginMarker, endMarker) : std::nullopt;
        if (status && payload) {
            closeSession();
            return TerminalCommandResult{*status, *payload};
        }
        if (!read->running) {
            closeSession();
            return std::unexpected(Error::make(Code::terminalFailed,
                                               QStringLiteral("The Helper terminal closed before the command completed.")));
        }
    }
    closeSession();
    return std::unexpected(Error::make(Code::terminalFailed, QStringLiteral("The Helper command timed out.")));
}

std::optional<qint32> QuelboHelperTerminalClient::terminalExitStatus(const QByteArray &output, const QString &endMarker)
{
    const QString text = QString::fromUtf8(output);
    const qsizetype at = text.lastIndexOf(endMarker);
    if (at < 0)
        return std::nullopt;
    qsizetype end = at + endMarker.size();
    while (end < text.size() && (text.at(end).isNumber() || text.at(end) == QLatin1Char('-')))
        ++end;
    const QString run = text.mid(at + endMarker.size(), end - at - endMarker.size());
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+")));
    if (run.isEmpty() || !decimal.match(run).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = run.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return qint32(value);
}

std::optional<QByteArray> QuelboHelperTerminalClient::terminalBase64Payload(const QByteArray &output,
                                                                            const QString &beginMarker,
                                                                            const QString &endMarker)
{
    const QString text = QString::fromUtf8(output);
    const qsizetype end = text.lastIndexOf(endMarker);
    if (end < 0)
        return std::nullopt;
    const qsizetype begin = QStringView(text).left(end).lastIndexOf(beginMarker);
    if (begin < 0)
        return std::nullopt;
    QString payload;
    for (QChar c : QStringView(text).mid(begin + beginMarker.size(), end - begin - beginMarker.size())) {
        if (!c.isSpace())
            payload.append(c);
    }
    return QuelboHelperFamilySupport::strictBase64(payload);
}

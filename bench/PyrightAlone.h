/*
 * Runs the language server as a child process and talks JSON-RPC to it, blocking the caller while
 * a reply is awaited. Call start() first, then open(); insert(), hover() and diagnostics() act on
 * the document opened last, through the address kept in uri_. Outgoing messages are framed by
 * write(), and incoming ones are cut from buffer_ by next(). The server's own questions are
 * answered only inside request(), so between requests they wait unread.
 */
#pragma once

// Pyright's own language server from the toolchain Quelbo ships, spoken to
// over its standard input and output with nothing of Quelbo between: what a
// document costs the server itself. It is started as the request script
// starts it (the same node, heap cap and settings), so the difference to a
// request through the Helper is Quelbo's own road.
#include "libs/language_server/QuelboLanguageServerLaunch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include <optional>

class PyrightAlone {
public:
    // `toolchain`: the IDE-Toolchain folder; `project`: the workspace folder.
    PyrightAlone(const QString &toolchain, const QString &project) : project_(project), settings_(pythonSettings(toolchain))
    {
        process_.setWorkingDirectory(project);
        process_.setEnvironment(quelboLanguageServerEnvironment(std::nullopt));
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        // Replies are parsed from standard output alone; error output is kept apart and dropped so
        // that it cannot break the framing.
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(toolchain + QStringLiteral("/bin/x86_64/node"),
                       {toolchain + QStringLiteral("/pyright/langserver.index.js"), QStringLiteral("--stdio")});
    }
    ~PyrightAlone()
    {
        // The server gets no shutdown message. kill() only sends the signal, so the wait lets the
        // process end before the destructor returns, for at most five seconds.
        process_.kill();
        process_.waitForFinished(5000);
    }

    // initialize and initialized, with the settings the request script gives
    // a project without a checker configuration of its own (the toolchain's
    // checker limits).
    bool start()
    {
        // QProcess::start() reports nothing itself, so a node binary that cannot be launched shows
        // up here.
        if (!process_.waitForStarted(10000))
            return false;
        const QString root = QUrl::fromLocalFile(project_).toString();
        // The configuration capability tells the server that it may ask for settings with
        // workspace/configuration, which answerTo() handles.
        const auto reply = request(QStringLiteral("initialize"),
                                   QJsonObject{{QStringLiteral("processId"), QCoreApplication::applicationPid()},
                                               {QStringLiteral("rootUri"), root},
                                               {QStringLiteral("workspaceFolders"),
                                                QJsonArray{QJsonObject{{QStringLiteral("uri"), root}, {QStringLiteral("name"), QStringLiteral("p")}}}},
                                               {QStringLiteral("capabilities"),
                                                QJsonObject{{QStringLiteral("workspace"), QJsonObject{{QStringLiteral("configuration"), true}}}}}},
                                   std::chrono::seconds(60));
        if (!reply)
            return false;
        notify(QStringLiteral("initialized"), QJsonObject{});
        // Nothing is awaited after this. Settings the server asks for in response are delivered
        // during the next request, whose time then includes that exchange.
        notify(QStringLiteral("workspace/didChangeConfiguration"),
               QJsonObject{{QStringLiteral("settings"), QJsonObject{{QStringLiteral("python"), settings_}}}});
        return true;
    }

    void open(const QString &file, const QString &text)
    {
        // Later calls name the document by this address, so opening a second file redirects them
        // to it.
        uri_ = QUrl::fromLocalFile(file).toString();
        notify(QStringLiteral("textDocument/didOpen"),
               QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri_},
                                                                         {QStringLiteral("languageId"), QStringLiteral("python")},
                                                                         {QStringLiteral("version"), ++version_},
                                                                         {QStringLiteral("text"), text}}}});
    }

    // Inserts `text` at a position of the open document, as an editor sends a keystroke.
    void insert(int line, int column, const QString &text)
    {
        const QJsonObject at{{QStringLiteral("line"), line}, {QStringLiteral("character"), column}};
        notify(QStringLiteral("textDocument/didChange"),
               QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri_}, {QStringLiteral("version"), ++version_}}},
                           {QStringLiteral("contentChanges"),
                            QJsonArray{QJsonObject{{QStringLiteral("range"), QJsonObject{{QStringLiteral("start"), at}, {QStringLiteral("end"), at}}},
                                                   {QStringLiteral("text"), text}}}}});
    }

    // The hover text at a position of the open document; none when the server gave none in time.
    std::optional<QString> hover(int line, int column, std::chrono::milliseconds limit)
    {
        const auto reply = request(QStringLiteral("textDocument/hover"),
                                   QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri_}}},
                                               {QStringLiteral("position"), QJsonObject{{QStringLiteral("line"), line}, {QStringLiteral("character"), column}}}},
                                   limit);
        // A position with nothing to show gives a null result, which counts as none just like a
        // timeout.
        if (!reply || !reply->isObject())
            return std::nullopt;
        return reply->toObject().value(QStringLiteral("contents")).toObject().value(QStringLiteral("value")).toString();
    }

    // The open document's problems, checked for this request (as the request
    // script asks after an edit); none when the server gave no report in time.
    std::optional<qsizetype> diagnostics(std::chrono::milliseconds limit)
    {
        const auto reply = request(QStringLiteral("textDocument/diagnostic"),
                                   QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri_}}}}, limit);
        // A report with an empty list passes this test and gives 0, so a document without problems
        // differs from a missing report.
        if (!reply || !reply->toObject().value(QStringLiteral("items")).isArray())
            return std::nullopt;
        return reply->toObject().value(QStringLiteral("items")).toArray().size();
    }

    // 0 while no server process is running.
    qint64 pid() const { return process_.processId(); }

private:
    static QJsonObject pythonSettings(const QString &toolchain)
    {
        QFile rule(toolchain + QStringLiteral("/checker-limits.json"));
        QJsonObject severities = rule.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(rule.readAll()).object().value(QStringLiteral("limits")).toObject()
                                                                : QJsonObject();
        // take() also removes the mode, so that what remains is purely the severity overrides:
        // limits of {typeCheckingMode: "basic", ruleA: "none"} give the mode "basic" and the
        // overrides {ruleA: "none"}. If the file cannot be read, the mode is undefined, which
        // QJsonObject leaves out, and the overrides are empty.
        const QJsonValue mode = severities.take(QStringLiteral("typeCheckingMode"));
        const QJsonObject analysis{{QStringLiteral("diagnosticMode"), QStringLiteral("openFilesOnly")},
                                   {QStringLiteral("autoSearchPaths"), true},
                                   {QStringLiteral("useLibraryCodeForTypes"), true},
                                   {QStringLiteral("typeCheckingMode"), mode},
                                   {QStringLiteral("diagnosticSeverityOverrides"), severities}};
        return {{QStringLiteral("pythonPath"), QStringLiteral("/usr/bin/python3.11")}, {QStringLiteral("analysis"), analysis}};
    }

    void write(QJsonObject message)
    {
        message.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
        // The length header must count bytes, not characters, so it is taken from the UTF-8
        // output: an "é" in the text adds two.
        const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
        // QProcess only queues this. Without a running event loop the bytes leave during the next
        // wait, so a notification may reach the server no earlier than the following request.
        process_.write("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    void notify(const QString &method, const QJsonObject &params)
    {
        write({{QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
    }

    // Sends a request and reads messages until its reply; the server's own
    // requests on the way are answered (its settings, or nothing).
    std::optional<QJsonValue> request(const QString &method, const QJsonObject &params, std::chrono::milliseconds limit)
    {
        // Ids are never reused, so a late reply to a request that timed out does not match a later
        // one and is dropped by the loop.
        const int id = nextId_++;
        write({{QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < limit.count()) {
            const auto message = next();
            if (!message) {
                // Waits only for what is left of the limit: 3800 ms when 1200 of 5000 have passed.
                // The floor of 1 matters because time may run out after the loop's test, and
                // QProcess takes -1 as waiting forever. False means a timeout or that the server
                // ended.
                if (!process_.waitForReadyRead(int(std::max<qint64>(1, limit.count() - waited.elapsed()))))
                    return std::nullopt;
                // New bytes may hold only part of a message, so next() has to look again.
                continue;
            }
            // Both sides number their own requests, so an id alone proves nothing; a method beside
            // it marks a question from the server. It must be answered here, since the server may
            // hold back its reply until it has its settings. Messages with a method and no id are
            // notifications and are skipped.
            if (message->contains(QStringLiteral("method")) && message->contains(QStringLiteral("id"))) {
                write({{QStringLiteral("id"), message->value(QStringLiteral("id"))}, {QStringLiteral("result"), answerTo(*message)}});
            } else if (!message->contains(QStringLiteral("method")) && message->value(QStringLiteral("id")).toInt() == id) {
                // An error reply carries no result and yields an undefined value rather than none,
                // which is why hover() and diagnostics() check the type as well.
                return message->value(QStringLiteral("result"));
            }
        }
        return std::nullopt;
    }

    QJsonValue answerTo(const QJsonObject &request) const
    {
        if (request.value(QStringLiteral("method")).toString() != QLatin1String("workspace/configuration"))
            return QJsonValue::Null;
        // The protocol expects one entry per item asked for, in the same order, so unknown
        // sections get null instead of being skipped: python, python.analysis, files gives the
        // whole settings, their analysis part, null.
        QJsonArray sections;
        for (const QJsonValue item : request.value(QStringLiteral("params")).toObject().value(QStringLiteral("items")).toArray()) {
            const QString section = item.toObject().value(QStringLiteral("section")).toString();
            if (section == QLatin1String("python"))
                sections.append(settings_);
            else if (section == QLatin1String("python.analysis"))
                sections.append(settings_.value(QStringLiteral("analysis")));
            else
                sections.append(QJsonValue::Null);
        }
        return sections;
    }

    // One whole message from what was read, if there is one.
    std::optional<QJsonObject> next()
    {
        // Reads can end in the middle of a message or bring several at once, so bytes collect here
        // and the rest stays for the next call.
        buffer_ += process_.readAllStandardOutput();
        const qsizetype headerEnd = buffer_.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return std::nullopt;
        const QByteArray header = buffer_.left(headerEnd).toLower();
        const qsizetype at = header.indexOf("content-length:");
        // 15 is the length of "content-length:", and the split drops header lines that follow the
        // number.
        const qsizetype length = at < 0 ? 0 : header.mid(at + 15).trimmed().split('\r').first().toLongLong();
        // The 4 is the blank line's "\r\n\r\n". For "Content-Length: 52" the header ends at 18, so
        // 74 bytes must be there; until then the buffer is left untouched.
        if (buffer_.size() < headerEnd + 4 + length)
            return std::nullopt;
        const QJsonObject message = QJsonDocument::fromJson(buffer_.mid(headerEnd + 4, length)).object();
        buffer_.remove(0, headerEnd + 4 + length);
        return message;
    }

    QString project_;
    QJsonObject settings_;
    QProcess process_;
    QByteArray buffer_;
    QString uri_;
    int nextId_ = 1;
    // Counts up across open() and insert(), so each change carries a higher version than the one
    // before.
    int version_ = 0;
};

#pragma once

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "support/TempHome.h"
#include "support/TestProcesses.h"

#include <QDir>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// The built quelbo-helper, started on a socket in a temporary runtime folder
// with a temporary home, and the application's client talking to it.
class StandInHelper {
public:
    StandInHelper();
    ~StandInHelper();

    static QString executable();
    QString socketPath() const;
    // Starts the program and waits until its socket answers; `limits` is
    // what QUELBO_HELPER_LIMITS says (empty: the defaults).
    bool start(const QString &limits = {});
    // Starts it with these variables over the test's environment (PATH
    // replaced when one is given).
    bool startWith(const QMap<QString, QString> &variables);
    void stop();
    qint64 pid() const { return process_.processId(); }
    QProcess &process() { return process_; }

    QuelboHelperClient &client() { return *client_; }
    // A client of its own on this Helper's socket, which never starts a Helper.
    std::unique_ptr<QuelboHelperClient> makeOwnClient() const;
    // A new client in place of the current one, whose connection drops.
    void reconnect();
    // How many times the Helper has logged that the client process `pid`
    // dropped a connection and lived on past the Helper's look for its end.
    int timesSeenLivingOn(qint64 pid) const;
    // What the Helper of process `helperPid` (0: the running one) wrote to its log.
    QString logText(qint64 helperPid = 0) const;

    struct Reply {
        qint64 status = 0;
        QJsonObject body;
    };
    // POSTs a JSON body through the application's transport.
    Reply post(const QString &path, const QJsonObject &body, double timeout = 30);
    // The same with another method.
    Reply send(const QString &method, const QString &path, const QJsonObject &body, double timeout = 30);

    TempHome home;

private:
    void makeClient();

    QProcess process_;
    std::unique_ptr<QuelboHelperClient> client_;
};

// Another client of the Helper in a process of its own (a small Python
// program speaking the Helper's frames), so that a test can kill a client
// while the Helper and the test go on.
class OtherClient {
public:
    explicit OtherClient(const QString &socketPath);
    ~OtherClient();

    // Sends a request and returns the reply's body.
    std::optional<QJsonObject> request(const QString &path, const QJsonObject &body);
    // Sends a request without waiting for its reply.
    void send(const QString &path, const QJsonObject &body);
    // Closes its connection; the process lives on.
    void dropConnection();
    void kill();
    qint64 pid() const { return process_.processId(); }

private:
    void write(const QString &path, const QJsonObject &body, bool wait);
    QProcess process_;
};

// Reads a number a program wrote into a file, once it is there.
qint64 waitForPidFile(const QString &path);

// A project folder with the given files (relative path → content).
QString makeProject(const QString &root, const QString &name, const QMap<QString, QString> &files);


// Runs a program to its end (test set-up only); returns its exit code.
int runProgram(const QString &program, const QStringList &arguments, const QString &directory = {},
               QString *output = nullptr);

// A reply decoded with the client's record and written again. It comes out
// unchanged when the Helper writes each key as the record spells it, and
// nothing else ("ok" aside, which every reply carries).
template <class Record>
QJsonObject throughRecord(const QJsonObject &reply)
{
    auto decoded = Record::fromJson(reply);
    if (!decoded)
        return {{QStringLiteral("undecodable"), decoded.error()}};
    QJsonObject again = decoded->toJson();
    again.insert(QStringLiteral("ok"), reply.value(QStringLiteral("ok")));
    return again;
}

// One request whose reply must be exactly its wire record.
struct RecordCase {
    QString path;
    QJsonObject body;
    QJsonObject (*throughRecord)(const QJsonObject &);
    QString method = QStringLiteral("POST"); // the one the route takes
};

// Posts each case and checks the reply survives its record; the replies in order.
QList<QJsonObject> expectRepliesAreRecords(StandInHelper &helper, const QList<RecordCase> &cases);

#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

class QLocalServer;
class QLocalSocket;

// Quelbo runs once per user. The first start listens on a socket in the
// runtime folder; a later start hands its arguments (folders, files,
// quelbo: links, --intent) and its working folder to it and exits. Only
// peers of our own user are heard. A later start waits for a busy running
// instance as long as that instance lives, and arguments too long for one
// line go through an owner-only file beside the socket. A hand-over with
// --intent stays connected until the running instance answers the intent,
// so the second start can print the answer.
class QuelboSingleInstance : public QObject {
    Q_OBJECT
public:
    // Beside the Helper's socket: $XDG_RUNTIME_DIR/com.quelbo.macOS.app.
    static QString defaultSocketPath();

    enum class Role { primary, forwarded };
    // Hands the arguments to a running instance, or becomes the running
    // instance (listening) when there is none. Serialised by a lock file,
    // so two starts at once make one primary.
    std::expected<Role, QString> start(const QString &socketPath, const QStringList &arguments,
                                       const QString &workingDirectory);

    // The wire form of a hand-over, and back.
    static QByteArray encode(const QStringList &arguments, const QString &workingDirectory);
    static bool decode(const QByteArray &line, QStringList *arguments, QString *workingDirectory);

    bool isListening() const;
    // After a failed start: whether an instance was running, so this start
    // must not become a second one.
    bool foundRunningInstance() const { return foundRunningInstance_; }

    // What the running instance answered to a forwarded intent; none when
    // it went away first.
    struct IntentAnswer {
        bool succeeded = false;
        QString text;
    };
    std::optional<IntentAnswer> intentAnswer() const { return intentAnswer_; }
    static QByteArray encodeAnswer(const IntentAnswer &answer);
    static std::optional<IntentAnswer> decodeAnswer(const QByteArray &line);

    // Answers the intent of a hand-over received through intentReceived.
    void answerIntent(quint64 request, bool succeeded, const QString &text);

Q_SIGNALS:
    void argumentsReceived(const QStringList &arguments, const QString &workingDirectory);
    // A hand-over naming an intent; answer it with answerIntent(request, ...).
    void intentReceived(const QStringList &arguments, const QString &workingDirectory, quint64 request);

private:
    // Hands the message over on a connected socket (closed here). False when
    // the instance ended before taking it.
    std::expected<bool, QString> forward(int fd, const QByteArray &message, bool waitsForAnswer);
    void accept();
    static QByteArray encodeFileReference(const QString &path);
    static std::expected<QString, QString> writeHandOverFile(const QString &socketPath, const QByteArray &message);
    std::optional<QByteArray> takeHandOverFile(const QString &path) const;

    QLocalServer *server_ = nullptr;
    QString socketPath_;
    bool foundRunningInstance_ = false;
    std::optional<IntentAnswer> intentAnswer_;
    QHash<quint64, QPointer<QLocalSocket>> pendingIntents_;
    quint64 nextRequest_ = 1;
};
